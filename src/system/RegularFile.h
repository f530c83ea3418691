#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Whether `path` names a regular file (a symbolic link counts as what it leads to), told from
// the file's attributes without opening it.
bool IsRegularFile(const std::string& path);

// Reads a whole file that is a regular file, without ever waiting on what the path names: the
// path is opened without blocking and a FIFO, a device or a folder is refused before anything
// is read. A file of more than maxBytes is refused too, and so is one that `accept` (given the
// open file's descriptor) refuses, with the reason it sets. On failure returns false with error
// set to the reason.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                     std::string& error,
                     const std::function<bool(int fd, std::string& error)>& accept = {});

// ReadRegularFile's checks and read for a file already opened (without blocking) on `fd`, which
// stays the caller's.
bool ReadOpenedRegularFile(int fd, size_t maxBytes, std::string& bytes, std::string& error,
                           const std::function<bool(int fd, std::string& error)>& accept = {});

// The path the system resolved for the open file `fd`, every link followed (empty when it
// cannot tell, or the file has no name any more).
std::string OpenedPath(int fd);
