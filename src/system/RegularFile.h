#pragma once

#include <cstddef>
#include <string>

// Reads a whole file that is a regular file, without ever waiting on what the path names: the
// path is opened without blocking and a FIFO, a device or a folder is refused before anything
// is read. A file of more than maxBytes is refused too. On failure returns false with error set
// to the reason.
// Whether `path` names a regular file (a symbolic link counts as what it leads to), told from
// the file's attributes without opening it.
bool IsRegularFile(const std::string& path);

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                     std::string& error);
