/*
 * Reads at a given offset through pread, telling an optional observer, reached through an atomic
 * pointer, before the first call.
 */
#include "system/ReadAt.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

std::atomic<const ReadObserver*> observer{nullptr};

} // namespace

void ObserveReadsForTests(ReadObserver next) {
    static ReadObserver held;
    // Cleared first, so no new read picks up `held` while it is being replaced.
    observer = nullptr;
    held = std::move(next);
    if (held)
        observer = &held;
}

ssize_t ReadFullyAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    if (const ReadObserver* watch = observer.load(std::memory_order_relaxed))
        (*watch)(fd, offset, size);
    auto* p = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        // With 300 of 1000 bytes got from offset 50, this asks for 700 at 350.
        const ssize_t n = pread(fd, p + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}
