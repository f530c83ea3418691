#include "disc/DiscFileOpener.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace {

constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

std::string RealPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The place the open folder descriptor stands for, as the kernel knows it; empty when /proc
// cannot tell.
std::string PlaceOf(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link, target, sizeof target);
    return n > 0 && static_cast<size_t>(n) < sizeof target ? std::string(target, size_t(n))
                                                           : std::string();
}

} // namespace

int DiscFileOpener::OpenFolder(const std::string& folder) {
    dir_.reset();
    const std::string before = RealPathOf(folder);
    if (!PathStaysOnDisc(disc_, folder))
        return ENOENT;
    dir_.reset(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir_.ok())
        return errno;
    // The folder opened must be the one just checked: one swapped for a link meanwhile is refused.
    const std::string opened = PlaceOf(dir_.get());
    if (!before.empty() && !opened.empty() && opened != before) {
        dir_.reset();
        return ENOENT;
    }
    return 0;
}

int DiscFileOpener::FolderOf(const std::string& path, const char*& name) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size())
        return -EISDIR;
    const std::string_view folder =
        slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
    if (!haveFolder_ || folder != folder_) {
        folder_ = folder;
        haveFolder_ = true;
        dirError_ = OpenFolder(folder_);
    }
    if (dirError_ != 0)
        return -dirError_;
    name = path.c_str() + slash + 1;
    return 0;
}

int DiscFileOpener::Open(const std::string& path) {
    const char* name = nullptr;
    if (const int err = FolderOf(path, name))
        return err;
    const int fd = openat(dir_.get(), name, kReadFlags | O_NOFOLLOW);
    if (fd >= 0)
        return fd;
    if (errno != ELOOP)
        return -errno;
    // The file is a symbolic link: followed only when it ends on the disc.
    if (!PathStaysOnDisc(disc_, path))
        return -ENOENT;
    const int followed = openat(dir_.get(), name, kReadFlags);
    return followed >= 0 ? followed : -errno;
}

int DiscFileOpener::Stat(const std::string& path, struct stat& st) {
    const char* name = nullptr;
    if (const int err = FolderOf(path, name))
        return -err;
    if (fstatat(dir_.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISLNK(st.st_mode))
        return 0;
    // As in Open: a symbolic link counts only when it ends on the disc.
    if (!PathStaysOnDisc(disc_, path))
        return ENOENT;
    return fstatat(dir_.get(), name, &st, 0) == 0 ? 0 : errno;
}

int DiscFileOpener::Copyable(const std::string& path) {
    struct stat st {};
    if (const int err = Stat(path, st))
        return err;
    if (S_ISREG(st.st_mode))
        return 0;
    return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
}
