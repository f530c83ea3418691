/*
 * Works from a descriptor already open: one function fills a stat from attributes the system has
 * cached, the other turns an O_PATH descriptor into a readable one.
 */
#include "system/OpenedFile.h"

#include "system/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/sysmacros.h>

bool AttributesOfOpened(int fd, struct stat& st) {
    struct statx sx {};
    constexpr unsigned kWanted =
        STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME;
    // statx can succeed yet leave a field out, so an unset bit in stx_mask also leads to fstat.
    if (statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, kWanted, &sx) != 0 ||
        (sx.stx_mask & kWanted) != kWanted)
        return fstat(fd, &st) == 0;
    // Fields not set below, such as st_nlink and st_uid, stay zero on this route only.
    st = {};
    st.st_mode = sx.stx_mode;
    st.st_ino = sx.stx_ino;
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim = {static_cast<time_t>(sx.stx_mtime.tv_sec), sx.stx_mtime.tv_nsec};
    st.st_ctim = {static_cast<time_t>(sx.stx_ctime.tv_sec), sx.stx_ctime.tv_nsec};
    return true;
}

int ReopenForReading(int at, const char* path) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", at);
    const int fd = open(proc, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR))
        return fd;
    // No /proc: the path once more, never waiting on what it names now.
    FileDescriptor file(open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat was {
    }, now{};
    if (!file.ok() || fstat(at, &was) != 0 || fstat(file.get(), &now) != 0)
        return -1;
    // Inode numbers repeat across devices, so both must match.
    if (now.st_dev != was.st_dev || now.st_ino != was.st_ino || !S_ISREG(now.st_mode)) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK served only the open; later reads should block as usual.
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags < 0 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return -1;
    return file.release();
}
