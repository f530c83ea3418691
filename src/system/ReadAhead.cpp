#include "system/ReadAhead.h"

#include "system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Placed {
    std::size_t index = 0;
    FileDescriptor fd;
    bool known = false;    // a regular file that could be opened
    bool physical = false; // place is a physical byte offset (else an inode number)
    std::uint64_t place = 0;
    std::uint64_t size = 0;
};

FileDescriptor OpenRegular(const std::string& path, std::uint64_t& size, ino_t& inode) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileDescriptor(-1);
    size = static_cast<std::uint64_t>(st.st_size);
    inode = st.st_ino;
    return fd;
}

// The physical place of the first extent of the open file; false when the file system does not
// tell (or the file has no extent yet).
bool FirstExtent(int fd, std::uint64_t& physical) {
    // The request with room for one extent behind it.
    alignas(
        struct fiemap) unsigned char room[sizeof(struct fiemap) + sizeof(struct fiemap_extent)]{};
    auto* map = reinterpret_cast<struct fiemap*>(room);
    map->fm_start = 0;
    map->fm_length = std::numeric_limits<std::uint64_t>::max();
    map->fm_extent_count = 1;
    if (::ioctl(fd, FS_IOC_FIEMAP, map) != 0 || map->fm_mapped_extents == 0)
        return false;
    const struct fiemap_extent& extent = map->fm_extents[0];
    if (extent.fe_flags & FIEMAP_EXTENT_UNKNOWN)
        return false;
    physical = extent.fe_physical;
    return true;
}

std::vector<Placed> Place(const std::vector<std::string>& paths) {
    std::vector<Placed> placed(paths.size());
    bool allPhysical = true;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        Placed& p = placed[i];
        p.index = i;
        ino_t inode = 0;
        p.fd = OpenRegular(paths[i], p.size, inode);
        if (p.fd.get() < 0)
            continue;
        p.known = true;
        p.physical = FirstExtent(p.fd.get(), p.place);
        if (!p.physical)
            p.place = inode;
        allPhysical = allPhysical && p.physical;
    }
    // Physical places and inode numbers do not compare: one file without a physical place puts
    // them all in inode order.
    if (!allPhysical)
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (placed[i].known && placed[i].physical) {
                struct stat st {};
                placed[i].place = ::fstat(placed[i].fd.get(), &st) == 0
                                      ? static_cast<std::uint64_t>(st.st_ino)
                                      : 0;
            }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.known != b.known)
            return a.known;
        return a.place < b.place;
    });
    return placed;
}

} // namespace

std::vector<std::size_t> OrderOnDevice(const std::vector<std::string>& paths) {
    struct Entry {
        std::size_t index;
        bool regular;
        ino_t inode;
    };
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        struct stat st {};
        const bool regular = ::stat(paths[i].c_str(), &st) == 0 && S_ISREG(st.st_mode);
        entries.push_back({i, regular, regular ? st.st_ino : 0});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.regular != b.regular)
            return a.regular;
        return a.inode < b.inode;
    });
    std::vector<std::size_t> order;
    for (const Entry& e : entries)
        order.push_back(e.index);
    return order;
}

void ReadFilesAhead(const std::vector<std::string>& paths, std::size_t maxBytes) {
    std::vector<char> buffer(64 * 1024);
    for (const Placed& p : Place(paths)) {
        if (!p.known)
            continue;
        std::uint64_t done = 0;
        const std::uint64_t want = std::min<std::uint64_t>(p.size, maxBytes);
        while (done < want) {
            const std::size_t ask =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), want - done));
            const ssize_t n = ::pread(p.fd.get(), buffer.data(), ask, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // a file that cannot be read is found when it is loaded
            done += static_cast<std::uint64_t>(n);
        }
    }
}
