#include "system/RegularFile.h"

#include "system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string OpenedPath(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size())
        return {};
    target.resize(static_cast<size_t>(n));
    // An unlinked file is named with this mark after the path it had.
    if (target.front() != '/' || target.ends_with(" (deleted)"))
        return {};
    return target;
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes,
                     std::string& error,
                     const std::function<bool(int fd, std::string& error)>& accept) {
    bytes.clear();
    error.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        error = std::strerror(errno);
        return false;
    }
    return ReadOpenedRegularFile(file.get(), maxBytes, bytes, error, accept);
}

bool ReadOpenedRegularFile(int fd, size_t maxBytes, std::string& bytes, std::string& error,
                           const std::function<bool(int fd, std::string& error)>& accept) {
    bytes.clear();
    error.clear();
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return false;
    }
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = "file too large";
        return false;
    }
    if (accept && !accept(fd, error))
        return false;
    const size_t known = static_cast<size_t>(st.st_size);
    // One byte of room beyond the known size tells, in the same read, that the file ends there:
    // a file that has not changed costs one read. A file that grew is read on in larger steps.
    bytes.resize(std::min(maxBytes + 1, known + 1));
    size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (got > maxBytes) {
                bytes.clear();
                error = "file too large";
                return false;
            }
            bytes.resize(std::min(maxBytes + 1, got + 65536));
        }
        const size_t asked = bytes.size() - got;
        const ssize_t n = ::read(fd, bytes.data() + got, asked);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = std::strerror(errno);
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < asked && got == known)
            break;
    }
    if (got > maxBytes) {
        bytes.clear();
        error = "file too large";
        return false;
    }
    bytes.resize(got);
    return true;
}
