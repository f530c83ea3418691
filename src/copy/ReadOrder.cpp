/*
 * Finds where a file's data starts by asking its file system through ioctls, and sorts sources by
 * such places. PlaceOnDevice reports failure only as a place that is not known, never as an error,
 * and ReadingOrder answers a single unknown place by keeping the list order. InodesFollowDiscOrder
 * looks at nothing but the file system's type. No state is kept between calls.
 */
#include "copy/ReadOrder.h"

#include <algorithm>
#include <cerrno>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <numeric>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <tuple>

#ifndef UDF_SUPER_MAGIC
#define UDF_SUPER_MAGIC 0x15013346
#endif

SourcePlace PlaceOnDevice(int fd, uint64_t device, uint64_t size) {
    SourcePlace p;
    p.device = device;
    if (size == 0) {
        p.known = true;
        return p;
    }
    // The request with room for one extent after it.
    alignas(
        struct fiemap) unsigned char room[sizeof(struct fiemap) + sizeof(struct fiemap_extent)]{};
    auto* map = reinterpret_cast<struct fiemap*>(room);
    map->fm_start = 0;
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_extent_count = 1;
    if (ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
        if (map->fm_mapped_extents == 0) {
            p.known = true; // a file of holes only: nothing lies on the disc
            return p;
        }
        const struct fiemap_extent& first = map->fm_extents[0];
        if ((first.fe_flags & (FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC)) != 0)
            return p;
        p.known = true;
        p.offset = first.fe_physical;
        return p;
    }
    // Only these two errors mean that the request is not supported here; after any other failure
    // the place stays unknown and FIBMAP is not tried.
    if (errno != EOPNOTSUPP && errno != ENOTTY)
        return p;
    int block = 0; // in: the file's first block; out: its place, in blocks of the file system
    struct stat st;
    if (ioctl(fd, FIBMAP, &block) == 0 && block > 0 && fstat(fd, &st) == 0) {
        p.known = true;
        p.offset = static_cast<uint64_t>(block) * static_cast<uint64_t>(st.st_blksize);
    }
    return p;
}

bool InodesFollowDiscOrder(int fd) {
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return false;
    return fs.f_type == ISOFS_SUPER_MAGIC || fs.f_type == UDF_SUPER_MAGIC;
}

std::vector<size_t> ReadingOrder(const std::vector<SourcePlace>& places,
                                 const std::vector<uint32_t>& segment,
                                 const std::vector<bool>& asks) {
    std::vector<size_t> order(places.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (!std::all_of(places.begin(), places.end(), [](const SourcePlace& p) { return p.known; }))
        return order;
    const auto key = [&](size_t i) {
        const SourcePlace& p = places[i];
        // False sorts before true, so !asks puts the asking source first in its segment. The index
        // makes keys unique, so equal places keep list order. With segments 0,1,1,1, only source 1
        // asking, and offsets 50,90,70,20 in one file, the order is 0,1,3,2.
        return std::make_tuple(segment[i], !asks[i], p.device, p.file, p.offset, i);
    };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    return order;
}
