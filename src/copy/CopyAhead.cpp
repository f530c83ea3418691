#include "copy/CopyAhead.h"

#include "copy/CopyData.h"

#include <system_error>

CopyAhead::CopyAhead(int dir, CopyTempSupport& support, size_t piece, const SourceReader* reader)
    : dir_(dir), support_(support), piece_(piece), reader_(reader) {}

CopyAhead::~CopyAhead() {
    if (!thread_.joinable())
        return;
    // The writing thread ends after the file it writes; a count past the last file wakes it.
    stop_.store(true, std::memory_order_release);
    handed_.fetch_add(1, std::memory_order_release);
    handed_.notify_one();
    thread_.join();
}

bool CopyAhead::Start() {
    try {
        thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CopyAhead::Hand(File file) {
    const unsigned n = handed_.load(std::memory_order_relaxed);
    ring_[n % kDepth] = std::move(file);
    handed_.store(n + 1, std::memory_order_release);
    handed_.notify_one();
}

CopyAhead::File& CopyAhead::Oldest() {
    for (;;) {
        const unsigned w = written_.load(std::memory_order_acquire);
        if (w != taken_)
            break;
        written_.wait(w, std::memory_order_acquire);
    }
    return ring_[taken_ % kDepth];
}

void CopyAhead::Drop() {
    ring_[taken_ % kDepth] = File{};
    ++taken_;
}

void CopyAhead::Run() {
    for (unsigned n = 0;; ++n) {
        while (handed_.load(std::memory_order_acquire) == n)
            handed_.wait(n, std::memory_order_acquire);
        if (stop_.load(std::memory_order_acquire))
            return;
        Write(ring_[n % kDepth]);
        written_.store(n + 1, std::memory_order_release);
        written_.notify_one();
    }
}

void CopyAhead::Write(File& f) {
    auto tmp = std::make_unique<CopyTempFile>();
    int err = tmp->CreateUnnamed(dir_, f.mode, support_);
    // No cancel reaches this thread, so it copies no more than the source held when it was
    // opened (and one piece past it at most): a source that keeps growing, or never ends, is
    // given back and copied on the copying thread, where a cancel is heard.
    const auto size = static_cast<uint64_t>(f.st.st_size);
    if (err == 0)
        err = CopyFileData(
            f.source.get(), tmp->fd(), size, piece_, buffer_, [&f, size] { return f.bytes > size; },
            [&f](uint64_t done) { f.bytes = done; }, reader_);
    if (err != 0) {
        f.err = err;
        return;
    }
    // Keeps the source's modification time; a failure here costs only the time stamp.
    const struct timespec times[2] = {f.st.st_atim, f.st.st_mtim};
    (void)futimens(tmp->fd(), times);
    f.tmp = std::move(tmp);
}
