#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sys/types.h>

// Reads `size` bytes at `offset` of the open file `fd` into `buffer`, going on after short and
// interrupted reads. Returns the number of bytes read: `size`, or fewer when the file ends
// first; -1 when a read fails, with errno telling why. The file's own position is not moved.
ssize_t ReadFullyAt(int fd, void* buffer, std::size_t size, std::uint64_t offset);

// Whether all `size` bytes at `offset` could be read (errno is set when a read failed; it is
// left as it was when the file ends first).
inline bool ReadExactlyAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    return ReadFullyAt(fd, buffer, size, offset) == static_cast<ssize_t>(size);
}

// For tests: `observer` is told of every ReadFullyAt (descriptor, offset, size) before it reads,
// from any thread; an empty function ends that. Set it while no read runs.
using ReadObserver = std::function<void(int fd, std::uint64_t offset, std::size_t size)>;
void ObserveReadsForTests(ReadObserver observer);
