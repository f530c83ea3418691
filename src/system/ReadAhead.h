#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The indices of `paths` in the order of their inode numbers, which file systems hand out in the
// order they lay the files down (on an ISO 9660 disc: the place of the file's record), found
// without opening any file. A path that names no regular file keeps its place after the others.
std::vector<std::size_t> OrderOnDevice(const std::vector<std::string>& paths);

// Reads the regular files `paths` (at most maxBytes of each) in the order they lie on their
// device (the physical place of each file's first extent where the file system tells it, FIEMAP,
// else the inode order) and drops the bytes: what later reads of them need is then in the system's
// cache, and nothing is kept here. Opens without blocking and never waits on a FIFO or a device.
// Meant for a thread of its own: it may wait as long as the device does.
void ReadFilesAhead(const std::vector<std::string>& paths, std::size_t maxBytes);
