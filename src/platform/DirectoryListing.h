#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Reading a folder the way the launcher's lists show it: hidden entries (names starting with
// ".") are left out, and names come back as their exact bytes, sorted by NameLess.
enum class EntryKind { Files, Folders };

// Fills names with the ordinary files (or the sub-folders) of folder. A symbolic link counts as
// what it points to. Returns false and sets error to the system's reason when the folder
// cannot be read.
bool ListFolder(const std::filesystem::path& folder, EntryKind kind, std::vector<std::string>& names,
                std::string& error);

// Name order: letters compared without regard to ASCII case, ties broken by the exact bytes.
bool NameLess(const std::string& a, const std::string& b);
