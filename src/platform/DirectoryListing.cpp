#include "platform/DirectoryListing.h"

#include "platform/DiscBounds.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

enum class Kind { Skip, File, Folder };

Kind KindOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return Kind::File;
    if (S_ISDIR(mode))
        return Kind::Folder;
    return Kind::Skip;
}

// The kind of one entry. The listing's own type decides; the file system is asked only when the
// listing does not know it or the entry is a symbolic link, and a link is followed only when it
// ends on the disc.
Kind KindOf(int dirFd, const std::filesystem::path& folder, const dirent* e,
            const DiscBounds* disc) {
    unsigned char type = e->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
        if (fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::Skip;
        if (!S_ISLNK(st.st_mode))
            return KindOfMode(st.st_mode);
        type = DT_LNK;
    }
    if (type == DT_REG)
        return Kind::File;
    if (type == DT_DIR)
        return Kind::Folder;
    if (type != DT_LNK || fstatat(dirFd, e->d_name, &st, 0) != 0)
        return Kind::Skip;
    const Kind kind = KindOfMode(st.st_mode);
    if (kind != Kind::Skip && disc && !LinkStaysOnDisc(*disc, (folder / e->d_name).native()))
        return Kind::Skip;
    return kind;
}

// Places in the block are 32-bit; a folder whose names pass this size is not listed.
constexpr size_t kBlockLimit = UINT32_MAX - 1024;

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// The names of one listing, gathered in one block: for each name, its length (a name has at most
// 255 bytes), its bytes, then the same bytes with ASCII letters in lower case. Sorting compares
// the lower-case copies with memcmp, which gives NameLess's order at a fraction of its cost.
class NameBlock {
public:
    uint32_t Add(const char* name, size_t length) {
        const uint32_t at = static_cast<uint32_t>(bytes_.size());
        bytes_.push_back(static_cast<char>(length));
        bytes_.append(name, length);
        for (size_t i = 0; i < length; ++i)
            bytes_.push_back(static_cast<char>(Fold(static_cast<unsigned char>(name[i]))));
        return at;
    }
    size_t Length(uint32_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    const char* Name(uint32_t at) const { return bytes_.data() + at + 1; }
    const char* Folded(uint32_t at) const { return Name(at) + Length(at); }
    size_t Size() const { return bytes_.size(); }

    // NameLess on the names at a and b.
    bool Less(uint32_t a, uint32_t b) const {
        const size_t la = Length(a), lb = Length(b);
        if (const int c = std::memcmp(Folded(a), Folded(b), std::min(la, lb)))
            return c < 0;
        if (la != lb)
            return la < lb;
        return std::memcmp(Name(a), Name(b), la) < 0;
    }

    // The names at the given places, in name order.
    void SortInto(std::vector<uint32_t>& places, std::vector<std::string>& names) const {
        std::sort(places.begin(), places.end(),
                  [this](uint32_t a, uint32_t b) { return Less(a, b); });
        names.clear();
        names.reserve(places.size());
        for (uint32_t at : places)
            names.emplace_back(Name(at), Length(at));
    }

private:
    std::string bytes_;
};

} // namespace

bool NameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool ListFolder(const std::filesystem::path& folder, const DiscBounds* disc, FolderEntries& entries,
                std::string& error) {
    entries.files.clear();
    entries.folders.clear();
    error.clear();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
    if (!dir) {
        error = std::strerror(errno);
        close(fd);
        return false;
    }
    // The names are gathered in one block first, so that each list is allocated once, at its
    // final size, with its strings made in name order.
    NameBlock block;
    std::vector<uint32_t> files, folders;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir.get());
        if (!e) {
            if (errno != 0) {
                error = std::strerror(errno);
                return false;
            }
            break;
        }
        if (e->d_name[0] == '.')
            continue;
        if (block.Size() > kBlockLimit) {
            error = std::strerror(EOVERFLOW);
            return false;
        }
        const Kind kind = KindOf(fd, folder, e, disc);
        if (kind != Kind::Skip)
            (kind == Kind::File ? files : folders)
                .push_back(block.Add(e->d_name, std::strlen(e->d_name)));
    }
    block.SortInto(files, entries.files);
    block.SortInto(folders, entries.folders);
    return true;
}
