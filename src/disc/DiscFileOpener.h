#pragma once

#include "disc/DiscBounds.h"
#include "system/FileDescriptor.h"

#include <string>
#include <sys/stat.h>

// Opens the files of a folder disc for the copy. Each folder is checked against the disc's bounds
// once and opened; its files are then opened relative to that descriptor without following a
// link, so that nothing renamed or swapped for a link after the check can redirect a file, and a
// Save of many files costs no more than the files themselves. A file that is itself a symbolic
// link is followed only when it stays on the disc. Used by one thread at a time.
class DiscFileOpener {
public:
    explicit DiscFileOpener(DiscBounds disc) : disc_(std::move(disc)) {}

    // A descriptor open for reading on the file at path (an absolute path), or minus an errno
    // value: -ENOENT when the way to it leads off the disc.
    int Open(const std::string& path);
    // The facts of the file Open would open, found without opening it: 0 with st filled, or an
    // errno value (ENOENT when the way to it leads off the disc).
    int Stat(const std::string& path, struct stat& st);
    // Whether the copy takes the file at path, found as Stat finds it: 0 for a regular file;
    // ENOENT when the way to it leads off the disc, EISDIR for a folder and EINVAL for a pipe, a
    // device or a socket, as the copy fails them; else Stat's errno value.
    int Copyable(const std::string& path);

private:
    int OpenFolder(const std::string& folder);
    // The folder of path opened (once for a run of files in one folder) and where its name
    // starts, or minus an errno value.
    int FolderOf(const std::string& path, const char*& name);

    DiscBounds disc_;
    std::string folder_;
    FileDescriptor dir_;
    int dirError_ = 0;
    bool haveFolder_ = false;
};
