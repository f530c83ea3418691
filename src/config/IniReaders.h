#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class IniReader;

// The two configuration readers of start-up, over the platform's profile reader. Both take the
// reader whose kept parse they may reuse; the file is still checked on every call.

// The value of `key` in `section`, or `defaultValue` when the file, the section or the key does
// not exist; at most 254 characters either way.
std::string ReadIniString(IniReader& reader, const std::filesystem::path& file,
                          std::string_view section, std::string_view key,
                          std::string_view defaultValue);

// The key's value read as an integer, or `defaultValue`, written out as decimal text.
std::string ReadIniInt(IniReader& reader, const std::filesystem::path& file,
                       std::string_view section, std::string_view key, int32_t defaultValue);

// The same with a fresh reader for the one call.
std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue);
std::string ReadIniInt(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, int32_t defaultValue);
