#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct DiscBounds;

// The entries of one folder as the launcher's lists show them: hidden entries (names starting
// with ".") are left out, names are their exact bytes, and each kind is sorted by NameLess.
struct FolderEntries {
    std::vector<std::string> files;   // ordinary files
    std::vector<std::string> folders; // sub-folders
};

// Reads folder in one pass. A symbolic link counts as what it points to; with disc given, a link
// is listed only when it ends on the disc. Other kinds of entries (devices, pipes, sockets,
// dangling links) are left out. Returns false, with no entries, and sets error to the system's
// reason when the folder cannot be read.
bool ListFolder(const std::filesystem::path& folder, const DiscBounds* disc, FolderEntries& entries,
                std::string& error);

// Name order: letters compared without regard to ASCII case, ties broken by the exact bytes.
bool NameLess(std::string_view a, std::string_view b);
