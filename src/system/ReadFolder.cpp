/*
 * Both listings end in ReadOwned, which wraps a descriptor in a DIR, reads it through one readdir
 * loop and closes it; errors come back as return values.
 */
#include "system/ReadFolder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Reads an open DIR to its end; 0 or the errno value of a failing read.
int ReadAll(DIR* d, const std::function<bool(const FolderName&)>& each) {
    for (;;) {
        // readdir returns null at the end and on failure alike; only errno, cleared before each
        // call, tells them apart.
        errno = 0;
        const dirent* e = readdir(d);
        if (!e)
            return errno;
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        if (!each({n, e->d_type}))
            return 0;
    }
}

// Reads the folder open on `fd`, which the DIR takes over.
int ReadOwned(int fd, const std::function<bool(const FolderName&)>& each) {
    DIR* d = fdopendir(fd);
    if (!d) {
        const int err = errno;
        // A failed fdopendir leaves `fd` unowned, and close may overwrite errno, hence the copy.
        close(fd);
        return err;
    }
    const int err = ReadAll(d, each);
    closedir(d);
    return err;
}

} // namespace

bool IsHiddenName(std::string_view name) {
    return !name.empty() && name.front() == '.';
}

int ForEachFolderName(int dir, const std::function<bool(const FolderName&)>& each) {
    const int copy = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0)
        return errno;
    return ReadOwned(copy, each);
}

int ForEachFolderName(const std::filesystem::path& folder,
                      const std::function<bool(const FolderName&)>& each, bool noFollow,
                      int* opened) {
    const std::filesystem::path& p = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd =
        open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
    if (fd < 0)
        return errno;
    if (!opened)
        return ReadOwned(fd, each);
    *opened = fd;
    // The caller's descriptor is read through a second one, as ReadOwned would close it; it stays
    // open, and the caller's to close, even when this fails.
    return ForEachFolderName(fd, each);
}
