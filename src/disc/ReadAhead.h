#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The indices of `paths` in the order of their names (byte order of the whole path), found
// without asking the file system anything: the order in which the file systems of discs record a
// folder's files (ISO 9660 and UDF sort a folder's records by name) and in which mastering and
// copying lay their data down. The order for files whose places the file system does not tell.
std::vector<std::size_t> OrderOfNames(const std::vector<std::string>& paths);

// Reads the regular files `paths` (at most maxBytes of each) in the order they lie on their
// device and drops the bytes: what later reads of them need is then in the system's cache, and
// nothing is kept here. The order is the place of each file's data where the file system tells it
// for every file (PlaceOnDevice, as the copy asks it), else the inode order where it follows the
// disc's (InodesFollowDiscOrder), else OrderOfNames. Opens without blocking and
// never waits on a FIFO or a device. Meant for a thread of its own: it may wait as long as the
// device does.
void ReadFilesAhead(const std::vector<std::string>& paths, std::size_t maxBytes);
