/*
 * Wraps the profile reader in functions that return text, for integers as well. The overloads
 * without a reader create one for a single call and pass it on, so they keep no parse between
 * calls.
 */
#include "config/IniReaders.h"

#include "ini/IniFile.h"

std::string ReadIniString(IniReader& reader, const std::filesystem::path& file,
                          std::string_view section, std::string_view key,
                          std::string_view defaultValue) {
    return reader.GetPrivateProfileString(file, section, key, defaultValue);
}

std::string ReadIniInt(IniReader& reader, const std::filesystem::path& file,
                       std::string_view section, std::string_view key, int32_t defaultValue) {
    // The default takes the same path as a value from the file, so a default of -1 comes back as
    // "-1".
    return std::to_string(reader.GetPrivateProfileInt(file, section, key, defaultValue));
}

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view defaultValue) {
    IniReader reader;
    return ReadIniString(reader, file, section, key, defaultValue);
}

std::string ReadIniInt(const std::filesystem::path& file, std::string_view section,
                       std::string_view key, int32_t defaultValue) {
    IniReader reader;
    return ReadIniInt(reader, file, section, key, defaultValue);
}
