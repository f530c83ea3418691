#pragma once

#include <sys/stat.h>

// The type, size, identity and times of the open file `fd` (also one opened with O_PATH) as the
// system already holds them: for a file just opened, those its opening found. A network or FUSE
// file system answers each fstat with a request of its own (a round trip to the share), which
// this spares. Falls back to fstat where the system cannot tell without asking. False with errno
// set.
bool AttributesOfOpened(int fd, struct stat& st);

// Opens for reading the file that `at`, a descriptor opened with O_PATH, stands for, without
// resolving its path again (through /proc/self/fd). Where /proc is not mounted, `path` is opened
// without blocking instead, and refused (ENOENT) unless it is still the file `at` stands for.
// The new descriptor (close-on-exec, blocking), or -1 with errno set. Meant for a regular file:
// it opens no device or FIFO that `path` may have become meanwhile.
int ReopenForReading(int at, const char* path);
