#include "system/ReadAhead.h"

#include "system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <limits>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <numeric>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file opened for reading ahead, with its size and, where the file system tells it,
// the physical place of its first extent.
struct Opened {
    std::size_t index = 0;
    FileDescriptor fd;
    std::uint64_t size = 0;
    bool placed = false;
    std::uint64_t place = 0;
};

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

} // namespace

std::vector<std::size_t> OrderOfNames(const std::vector<std::string>& paths) {
    std::vector<std::size_t> order(paths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return paths[a] < paths[b]; });
    return order;
}

void ReadFilesAhead(const std::vector<std::string>& paths, std::size_t maxBytes) {
    std::vector<Opened> files;
    bool allPlaced = true;
    for (const std::size_t i : OrderOfNames(paths)) {
        Opened f;
        f.index = i;
        f.fd =
            FileDescriptor(::open(paths[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (!f.fd.ok() || ::fstat(f.fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue; // what cannot be read ahead is found when it is loaded
        f.size = static_cast<std::uint64_t>(st.st_size);
        f.placed = FirstExtent(f.fd.get(), f.place);
        allPlaced = allPlaced && f.placed;
        files.push_back(std::move(f));
    }
    // Physical places say nothing of files without one: then the names' order holds for all.
    if (allPlaced)
        std::stable_sort(files.begin(), files.end(),
                         [](const Opened& a, const Opened& b) { return a.place < b.place; });
    std::vector<char> buffer(64 * 1024);
    for (const Opened& f : files) {
        const std::uint64_t want = std::min<std::uint64_t>(f.size, maxBytes);
        for (std::uint64_t done = 0; done < want;) {
            const std::size_t ask =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), want - done));
            const ssize_t n = ::pread(f.fd.get(), buffer.data(), ask, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::uint64_t>(n);
        }
    }
}
