#include "disc/ReadAhead.h"

#include "copy/ReadOrder.h"
#include "system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

// A regular file opened for reading ahead, with its size, its inode and its place on the device.
struct Opened {
    FileDescriptor fd;
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    SourcePlace place;
};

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
    for (const std::size_t i : OrderOfNames(paths)) {
        Opened f;
        f.fd =
            FileDescriptor(::open(paths[i].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat st {};
        if (!f.fd.ok() || ::fstat(f.fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue; // what cannot be read ahead is found when it is loaded
        f.size = static_cast<std::uint64_t>(st.st_size);
        f.inode = static_cast<std::uint64_t>(st.st_ino);
        f.place = PlaceOnDevice(f.fd.get(), static_cast<std::uint64_t>(st.st_dev), f.size);
        files.push_back(std::move(f));
    }
    // The places the file system tells, where it tells them for every file; else the inode
    // numbers where they follow the disc's order (ISO 9660, UDF); else the names' order.
    if (std::all_of(files.begin(), files.end(), [](const Opened& f) { return f.place.known; }))
        std::stable_sort(files.begin(), files.end(), [](const Opened& a, const Opened& b) {
            return std::tie(a.place.device, a.place.offset) <
                   std::tie(b.place.device, b.place.offset);
        });
    else if (!files.empty() && InodesFollowDiscOrder(files.front().fd.get()))
        std::stable_sort(files.begin(), files.end(),
                         [](const Opened& a, const Opened& b) { return a.inode < b.inode; });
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
