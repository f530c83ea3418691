#include "platform/DirectoryListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned char Fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// The kind of one entry, asking the file system only when the listing does not say.
bool IsKind(int dirFd, const dirent* e, EntryKind kind) {
    unsigned char type = e->d_type;
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(dirFd, e->d_name, &st, 0) != 0)
            return false;
        if (S_ISREG(st.st_mode))
            type = DT_REG;
        else if (S_ISDIR(st.st_mode))
            type = DT_DIR;
        else
            return false;
    }
    return kind == EntryKind::Files ? type == DT_REG : type == DT_DIR;
}

} // namespace

bool NameLess(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool ListFolder(const std::filesystem::path& folder, EntryKind kind, std::vector<std::string>& names,
                std::string& error) {
    names.clear();
    error.clear();
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        error = std::strerror(errno);
        return false;
    }
    const int fd = dirfd(dir);
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0) {
                error = std::strerror(errno);
                closedir(dir);
                names.clear();
                return false;
            }
            break;
        }
        if (e->d_name[0] == '.')
            continue;
        if (IsKind(fd, e, kind))
            names.emplace_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), NameLess);
    return true;
}
