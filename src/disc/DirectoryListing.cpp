#include "disc/DirectoryListing.h"

#include "disc/DiscBounds.h"
#include "system/ReadFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h> // the DT_ types
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Compares n bytes of a and b with ASCII letters in lower case, as memcmp would compare lower-case
// copies. Equal stretches are skipped eight bytes at a time: equal bytes fold equal.
int FoldedCompare(const char* a, const char* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        const unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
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
Kind KindOf(int dirFd, const std::filesystem::path& folder, const FolderName& e,
            const DiscBounds* disc) {
    unsigned char type = e.type;
    struct stat st;
    if (type == DT_UNKNOWN) {
        if (fstatat(dirFd, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return Kind::Skip;
        if (!S_ISLNK(st.st_mode))
            return KindOfMode(st.st_mode);
        type = DT_LNK;
    }
    if (type == DT_REG)
        return Kind::File;
    if (type == DT_DIR)
        return Kind::Folder;
    if (type != DT_LNK || fstatat(dirFd, e.name, &st, 0) != 0)
        return Kind::Skip;
    const Kind kind = KindOfMode(st.st_mode);
    if (kind != Kind::Skip && disc && !LinkStaysOnDisc(*disc, (folder / e.name).native()))
        return Kind::Skip;
    return kind;
}

// The most set aside for a folder's names before they are read.
constexpr size_t kMaxReserve = size_t{64} << 20;

} // namespace

void NameList::Reserve(size_t bytes, size_t names) {
    bytes_.reserve(std::min<size_t>(bytes, UINT32_MAX));
    places_.reserve(std::min<size_t>(names, UINT32_MAX));
}

bool NameList::Add(std::string_view name) {
    const size_t length = name.size();
    if (length > 255 || bytes_.size() + 1 + length > UINT32_MAX)
        return false;
    places_.push_back(static_cast<uint32_t>(bytes_.size()));
    bytes_.push_back(static_cast<char>(length));
    bytes_.append(name.data(), length);
    return true;
}

void NameList::Sort() {
    const char* bytes = bytes_.data();
    std::sort(places_.begin(), places_.end(), [bytes](uint32_t a, uint32_t b) {
        return NameLess({bytes + a + 1, static_cast<unsigned char>(bytes[a])},
                        {bytes + b + 1, static_cast<unsigned char>(bytes[b])});
    });
}

bool NameLess(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    if (const int c = FoldedCompare(a.data(), b.data(), n))
        return c < 0;
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

bool ListFolder(const std::filesystem::path& folder, const DiscBounds* disc, FolderEntries& entries,
                std::string& error) {
    entries = {};
    error.clear();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The folder's own size bounds the bytes of its names on the usual file systems; room set
    // aside and never used costs no memory, and the names are not moved while they are read.
    struct stat folderStat;
    if (fstat(fd, &folderStat) == 0 && folderStat.st_size > 0) {
        const size_t bound = std::min<size_t>(static_cast<size_t>(folderStat.st_size), kMaxReserve);
        entries.files.Reserve(bound, bound / 12);
    }
    int failure = 0;
    const int err = ForEachFolderName(fd, [&](const FolderName& e) {
        if (IsHiddenName(e.name))
            return true;
        const Kind kind = KindOf(fd, folder, e, disc);
        if (kind == Kind::Skip)
            return true;
        if (!(kind == Kind::File ? entries.files : entries.folders).Add(e.name)) {
            failure = EOVERFLOW;
            return false;
        }
        return true;
    });
    close(fd);
    if (err != 0 || failure != 0) {
        error = std::strerror(err != 0 ? err : failure);
        entries = {};
        return false;
    }
    entries.files.Sort();
    entries.folders.Sort();
    return true;
}
