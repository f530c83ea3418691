#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

// Whether a directory entry is hidden from the disc's listings and lookups by its own name: a
// name that starts with ".". (As the last component of a path, "." and ".." name folders.)
bool IsHiddenName(std::string_view name);

// One entry of a folder as the listing gives it: its name and the listing's type (a DT_ value
// of dirent.h; DT_UNKNOWN where the file system does not tell).
struct FolderName {
    const char* name;
    unsigned char type;
};

// Reads the names of the open folder `dir` on a descriptor of its own (reading moves a folder's
// offset, which copies made with dup() share), "." and ".." left out, in the folder's own order;
// `each` returns false to stop early. 0, or the errno value of the open or read that failed.
int ForEachFolderName(int dir, const std::function<bool(const FolderName&)>& each);
// The same for the folder at `folder`, opened here (links followed; O_NOFOLLOW with noFollow).
// When `opened` is given it gets a descriptor of the folder for the calls on its entries
// (fstatat, openat), valid until the caller closes it.
int ForEachFolderName(const std::filesystem::path& folder,
                      const std::function<bool(const FolderName&)>& each, bool noFollow = false,
                      int* opened = nullptr);
