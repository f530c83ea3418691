/*
 * Reads an image file by position through a small store of aligned blocks that all threads share
 * under one mutex. Get is the centre: it looks in the store, and on a miss reads the block with
 * the mutex free and stores it if it came in full. Read copies through Get alone, while Stream and
 * ReadThrough use it for the edges of a range and read the whole blocks between straight from the
 * file. ReadBlocks and ReadAndKeep read runs of missing blocks and store them through KeepRun.
 * Blocks are handed out as shared pointers, so a caller's bytes outlive their replacement in the
 * store.
 */
#include "image/ImageBlocks.h"

#include "system/ReadAt.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

ImageBlocks::ImageBlocks(int fd, std::uint64_t fileSize) : fd_(fd), fileSize_(fileSize) {
    kept_.reserve(kKeptBlocks);
}

// A plain search, as the store holds 32 blocks at most. Callers that only plan a read pass use =
// false, so that the probe does not change which block is replaced next.
ImageBlocks::Bytes ImageBlocks::Kept(std::uint64_t index, bool use) const {
    const std::lock_guard lock(mutex_);
    for (Block& b : kept_)
        if (b.index == index) {
            if (use)
                b.lastUse = ++uses_;
            return b.bytes;
        }
    return nullptr;
}

// The search is repeated because the mutex was free while the block was read, so two threads may
// bring the same one. The first copy stays and the second caller gets it, so an index is never
// stored twice.
ImageBlocks::Bytes ImageBlocks::Keep(std::uint64_t index, Bytes bytes) const {
    const std::lock_guard lock(mutex_);
    for (Block& b : kept_)
        if (b.index == index) // another thread read it meanwhile
            return b.bytes;
    if (kept_.size() < kKeptBlocks) {
        kept_.push_back({index, ++uses_, bytes});
    } else {
        Block& oldest =
            *std::min_element(kept_.begin(), kept_.end(),
                              [](const auto& a, const auto& b) { return a.lastUse < b.lastUse; });
        oldest = {index, ++uses_, bytes};
    }
    return bytes;
}

ImageBlocks::Bytes ImageBlocks::Get(std::uint64_t index) const {
    if (Bytes kept = Kept(index, true))
        return kept;
    auto bytes = std::make_shared<std::vector<char>>(kBlockBytes);
    const ssize_t got = ReadFullyAt(fd_, bytes->data(), kBlockBytes, index * kBlockBytes);
    if (got < 0)
        return nullptr;
    // At or past the end of the file this leaves an empty block, not null: callers take an offset
    // beyond the block's size as the end, and null as a failed read.
    bytes->resize(static_cast<std::size_t>(got));
    if (!Whole(index, bytes->size()))
        return bytes; // the image has lost its end since it was opened: not kept
    return Keep(index, std::move(bytes));
}

// In a file of 70,000 bytes, block 2 starts at 65,536 and is whole with 4,464 bytes; blocks 0 and
// 1 need 32,768. The start is compared first, so that the subtraction cannot wrap below zero.
bool ImageBlocks::Whole(std::uint64_t index, std::size_t size) const {
    const std::uint64_t at = index * kBlockBytes;
    return at < fileSize_ && size == std::min<std::uint64_t>(kBlockBytes, fileSize_ - at);
}

// With nothing kept, 100,000 bytes at 30,000 go in three steps: 2,768 from block 0 through Get,
// 65,536 from blocks 1 and 2 straight into the buffer, then 31,696 from block 3 through Get. A
// failed read returns -1 even when earlier bytes were already copied.
ssize_t ImageBlocks::ReadThrough(void* buffer, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const std::size_t left = size - done;
        if (at % kBlockBytes == 0 && left >= kBlockBytes && !Kept(at / kBlockBytes, false)) {
            // Whole blocks that are not kept, side by side: straight into the buffer.
            std::size_t n = kBlockBytes;
            while (n + kBlockBytes <= left && !Kept((at + n) / kBlockBytes, false))
                n += kBlockBytes;
            const ssize_t got = ReadFullyAt(fd_, out + done, n, at);
            if (got < 0)
                return -1;
            done += static_cast<std::size_t>(got);
            if (static_cast<std::size_t>(got) < n)
                break; // the file ends here
            continue;
        }
        const auto block = Get(at / kBlockBytes);
        if (!block)
            return -1;
        const auto within = static_cast<std::size_t>(at % kBlockBytes);
        if (within >= block->size())
            break;
        const std::size_t n = std::min(left, block->size() - within);
        std::memcpy(out + done, block->data() + within, n);
        done += n;
        // The end is known here, so another pass is spared; for a short block that was not kept,
        // that pass would read the file again.
        if (block->size() < kBlockBytes && within + n == block->size())
            break;
    }
    return static_cast<ssize_t>(done);
}

ssize_t ImageBlocks::Read(void* buffer, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        const auto block = Get(at / kBlockBytes);
        if (!block)
            return -1;
        const auto within = static_cast<std::size_t>(at % kBlockBytes);
        if (within >= block->size())
            break; // the file ends here
        const std::size_t n = std::min(size - done, block->size() - within);
        std::memcpy(out + done, block->data() + within, n);
        done += n;
        if (block->size() < kBlockBytes && within + n == block->size())
            break;
    }
    return static_cast<ssize_t>(done);
}

bool ImageBlocks::Stream(std::uint64_t offset, std::uint64_t size, const Sink& sink,
                         std::string& error) const {
    error.clear();
    const auto ends = [&] {
        error = "the image ends before the end of the file";
        return false;
    };
    const std::uint64_t end = offset + size;
    std::uint64_t at = offset;
    // The blocks a file shares with others (its first and its last) go through the kept
    // blocks; the whole blocks between them are read straight.
    const std::uint64_t middleFrom = (offset + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    // For 100,000 bytes at 20,000 the middle runs from 32,768 to 98,304, with 12,768 bytes before
    // it and 21,696 after. A range inside one block has middleFrom above middleTo or an empty
    // middle, unless it fills that block.
    const std::uint64_t middleTo = end / kBlockBytes * kBlockBytes;
    std::vector<char> piece;
    while (at < end) {
        // A range of exactly one aligned block still goes through the kept blocks, because size
        // must exceed a block. After a short straight read `at` may be unaligned; the next pass
        // then goes through Get, which finds the rest or the end.
        const bool straight = at >= middleFrom && at < middleTo && at % kBlockBytes == 0 &&
                              middleTo - at >= kBlockBytes && size > kBlockBytes;
        if (straight) {
            const auto want =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, middleTo - at));
            piece.resize(want);
            const ssize_t got = ReadFullyAt(fd_, piece.data(), want, at);
            if (got < 0) {
                error = std::strerror(errno);
                return false;
            }
            if (got == 0)
                return ends();
            if (!sink(piece.data(), static_cast<std::size_t>(got)))
                return false;
            at += static_cast<std::uint64_t>(got);
            continue;
        }
        const auto block = Get(at / kBlockBytes);
        if (!block) {
            error = std::strerror(errno);
            return false;
        }
        const auto within = static_cast<std::size_t>(at % kBlockBytes);
        if (within >= block->size())
            return ends();
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - at, block->size() - within));
        if (!sink(block->data() + within, n))
            return false;
        at += n;
    }
    return true;
}

bool ImageBlocks::ReadBlocks(std::uint64_t offset, std::uint64_t size,
                             const std::function<bool(std::uint64_t block)>& keep,
                             const BlockSink& sink, std::string& error) const {
    error.clear();
    if (offset >= fileSize_ || size == 0)
        return true;
    // The size is cut to what the file holds after offset before the two are added, so a huge size
    // cannot wrap the sum.
    const std::uint64_t end = std::min(fileSize_, offset + std::min(size, fileSize_ - offset));
    const std::uint64_t endBlock = (end + kBlockBytes - 1) / kBlockBytes;
    constexpr std::uint64_t kRunBlocks = kRunBytes / kBlockBytes;
    // Left uninitialised: the reads fill it.
    const std::unique_ptr<char[]> run(new char[kRunBytes]);
    for (std::uint64_t b = offset / kBlockBytes; b < endBlock;) {
        if (const Bytes kept = Kept(b, true)) {
            if (!sink(b * kBlockBytes, kept->data(), kept->size()))
                return false;
            if (kept->size() < kBlockBytes)
                return true; // the file ends here
            ++b;
            continue;
        }
        // The run stops before the next kept block, which then comes from memory, and at four
        // blocks, the size of the buffer. The next run overwrites that buffer, so the sink must
        // use its bytes before it returns.
        std::uint64_t e = b + 1;
        while (e < endBlock && e - b < kRunBlocks && !Kept(e, false))
            ++e;
        const auto want = static_cast<std::size_t>((e - b) * kBlockBytes);
        const ssize_t got = ReadFullyAt(fd_, run.get(), want, b * kBlockBytes);
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        const auto n = static_cast<std::size_t>(got);
        // Storing comes before the sink, so `keep` is asked about a block before the sink has seen
        // its bytes, and accepted blocks stay even when the sink stops the reading.
        KeepRun(b, e, run.get(), n, &keep);
        if (n > 0 && !sink(b * kBlockBytes, run.get(), n))
            return false;
        if (n < want)
            return true;
        b = e;
    }
    return true;
}

// With 70,000 bytes from block 4, blocks 4 and 5 are full and block 6 has 4,464 bytes; Whole lets
// that last one in only if the file ends there. The bytes are copied, as the caller's buffer is
// used again.
void ImageBlocks::KeepRun(std::uint64_t first, std::uint64_t end, const char* data, std::size_t n,
                          const std::function<bool(std::uint64_t block)>* keep) const {
    for (std::uint64_t k = first; k < end && (k - first) * kBlockBytes < n; ++k) {
        const auto from = static_cast<std::size_t>((k - first) * kBlockBytes);
        const std::size_t to = std::min(n, from + kBlockBytes);
        if ((!keep || (*keep)(k)) && Whole(k, to - from))
            Keep(k, std::make_shared<std::vector<char>>(data + from, data + to));
    }
}

bool ImageBlocks::ReadAndKeep(std::uint64_t offset, std::uint64_t size, std::string& error) const {
    error.clear();
    if (offset >= fileSize_ || size == 0)
        return true;
    const std::uint64_t first = offset / kBlockBytes;
    const std::uint64_t end = std::min(fileSize_, offset + std::min(size, fileSize_ - offset));
    // The cap is eight blocks counted from the first, kept ones included: 1 MiB at offset 40,000
    // is cut to blocks 1 to 8. It also bounds the buffer, so the runs below need no limit of their
    // own.
    const std::uint64_t endBlock =
        std::min((end + kBlockBytes - 1) / kBlockBytes, first + kKeepAtOnce / kBlockBytes);
    std::vector<char> run;
    for (std::uint64_t b = first; b < endBlock;) {
        if (Kept(b, false)) {
            ++b;
            continue;
        }
        std::uint64_t e = b + 1;
        while (e < endBlock && !Kept(e, false))
            ++e;
        run.resize(static_cast<std::size_t>((e - b) * kBlockBytes));
        const ssize_t got = ReadFullyAt(fd_, run.data(), run.size(), b * kBlockBytes);
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        const auto n = static_cast<std::size_t>(got);
        KeepRun(b, e, run.data(), n, nullptr);
        if (n < run.size())
            return true; // the file ends here
        b = e;
    }
    return true;
}

// Each block is looked up under its own lock, so the count can be out of date once other threads
// store blocks. Counting the kept ones as used makes them the last to be replaced.
std::uint64_t ImageBlocks::Unkept(std::uint64_t first, std::uint64_t end) const {
    std::uint64_t unkept = 0;
    for (std::uint64_t b = first; b < end; ++b)
        if (!Kept(b, true))
            ++unkept;
    return unkept;
}
