/*
 * Records the reads reported through ObserveReadsForTests, so that a test can ask which ranges of
 * a descriptor were read. The constructor installs an observer that holds this object's address,
 * and the destructor replaces it with an empty one.
 */
#pragma once

#include "system/ReadAt.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

// Every read of one descriptor through the read primitive, as (offset, size), while it lives.
class ReadLog {
public:
    ReadLog() {
        ObserveReadsForTests([this](int fd, std::uint64_t at, std::size_t size) {
            const std::lock_guard lock(mutex_);
            reads_.push_back({fd, at, size});
        });
    }
    ~ReadLog() { ObserveReadsForTests({}); }
    // A copy would not be the object the observer writes to.
    ReadLog(const ReadLog&) = delete;
    ReadLog& operator=(const ReadLog&) = delete;
    std::vector<std::pair<std::uint64_t, std::size_t>> Of(int fd) {
        const std::lock_guard lock(mutex_);
        std::vector<std::pair<std::uint64_t, std::size_t>> of;
        // Matching is by number alone: if a closed descriptor's number is reused, earlier reads
        // under it are returned too, unless Clear came between.
        for (const Read& r : reads_)
            if (r.fd == fd)
                of.emplace_back(r.at, r.size);
        return of;
    }
    void Clear() {
        const std::lock_guard lock(mutex_);
        reads_.clear();
    }

private:
    struct Read {
        int fd;
        std::uint64_t at;
        std::size_t size;
    };
    std::mutex mutex_;
    std::vector<Read> reads_;
};
