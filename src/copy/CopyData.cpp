#include "copy/CopyData.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool KernelCopyUnsupported(int err) {
    return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == EBADF ||
           err == EPERM || err == ETXTBSY;
}

int WriteAll(int fd, const char* buf, size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, buf, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        buf += w;
        n -= static_cast<size_t>(w);
    }
    return 0;
}

int CopyFileData(int src, int dst, uint64_t expected, size_t piece, std::unique_ptr<char[]>& buffer,
                 const std::function<bool()>& cancelled,
                 const std::function<void(uint64_t done)>& progress, const SourceReader* reader) {
    uint64_t done = 0;
    const bool hooked = reader && *reader;
    bool kernel = !hooked;
    for (;;) {
        if (cancelled())
            return ECANCELED;
        ssize_t n;
        if (kernel) {
            n = copy_file_range(src, nullptr, dst, nullptr, piece, 0);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!KernelCopyUnsupported(errno))
                    return errno;
                kernel = false; // nothing was copied by the failed call; go on from here
                continue;
            }
            if (n == 0 && done < expected) {
                // Some file systems report no data through the kernel copy; read to be sure.
                kernel = false;
                continue;
            }
        } else {
            if (!buffer)
                buffer = std::make_unique<char[]>(piece);
            n = hooked ? (*reader)(src, buffer.get(), piece, done)
                       : pread(src, buffer.get(), piece, static_cast<off_t>(done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            // A read may take long on a slow or damaged disc: what it brings after a cancel is
            // dropped.
            if (cancelled())
                return ECANCELED;
            if (n > 0) {
                if (const int err = WriteAll(dst, buffer.get(), static_cast<size_t>(n)))
                    return err;
            }
        }
        if (n == 0)
            return 0;
        done += static_cast<uint64_t>(n);
        progress(done);
    }
}
