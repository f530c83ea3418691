#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <sys/types.h>

// Copying the bytes of one open file into another: through the kernel where it can, otherwise by
// reading and writing.

// Whether a failed kernel copy (copy_file_range) means only that the kernel cannot copy between
// these two files, so that reading and writing will do.
bool KernelCopyUnsupported(int err);

// Writes all of buf. Returns 0 or an errno value.
int WriteAll(int fd, const char* buf, size_t n);

// Reads up to n bytes of the source fd at offset into buf, as pread does: the bytes read, 0 at
// the end, or -1 with errno set. When a copy is given one, every read of a source goes through
// it and no kernel copy is made (for tests and benchmarks: a read that stalls).
using SourceReader = std::function<ssize_t(int fd, char* buf, size_t n, uint64_t offset)>;

// Copies the data of src, from its start to its end, into dst in pieces of at most piece bytes;
// expected is the size src had when it was opened. Before each piece cancelled() is asked (true
// ends with ECANCELED), and again after each read, so that data read after a cancel is never
// written; after each piece, progress(done) is told the bytes done so far. buffer is made when
// reading and writing is needed, and kept for later files. reader, when given and set, does the
// reading. Returns 0, ECANCELED or an errno value.
int CopyFileData(int src, int dst, uint64_t expected, size_t piece, std::unique_ptr<char[]>& buffer,
                 const std::function<bool()>& cancelled,
                 const std::function<void(uint64_t done)>& progress,
                 const SourceReader* reader = nullptr);
