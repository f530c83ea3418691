#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

// An image file read the way a drive reads best: only whole aligned blocks of kBlockBytes, and
// the blocks read last kept (at most kKeptBlocks of them), so that the descriptors, the folders
// and the small files that share a block cost one read between them and nothing is read twice
// while it is kept. A file's data in the middle, whole blocks, is read straight in larger aligned
// pieces and not kept, so that one large file does not push the folders out. Safe to use from
// several threads; no lock is held while a read waits on the disc.
class ImageBlocks {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{32} << 10;
    static constexpr std::size_t kKeptBlocks = 32;
    // Pieces of the middle of a file: a few blocks, so that the buffer stays in the processor's
    // cache between the read and the write.
    static constexpr std::size_t kPieceBytes = std::size_t{128} << 10;

    // `fd` stays the caller's.
    ImageBlocks(int fd, std::uint64_t fileSize);
    ImageBlocks(const ImageBlocks&) = delete;
    ImageBlocks& operator=(const ImageBlocks&) = delete;

    int Descriptor() const { return fd_; }
    std::uint64_t FileSize() const { return fileSize_; }

    // Copies the `size` bytes at `offset` into `buffer`: the number copied, fewer when the file
    // ends first; -1 with errno set when a read fails.
    ssize_t Read(void* buffer, std::size_t size, std::uint64_t offset) const;
    bool ReadExactly(void* buffer, std::size_t size, std::uint64_t offset) const {
        return Read(buffer, size, offset) == static_cast<ssize_t>(size);
    }

    // Hands the `size` bytes at `offset` to `sink` in order, in pieces. False when the sink
    // returns false (error empty), a read fails (the system's reason), or the file ends first
    // ("the image ends before the end of the file").
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    bool Stream(std::uint64_t offset, std::uint64_t size, const Sink& sink,
                std::string& error) const;

    // Hands the whole blocks that hold the `size` bytes at `offset` to `sink` in order, each
    // piece with the offset of its first byte (a block boundary): kept blocks from memory, the
    // others read straight, as many side by side as kRunBytes in one read. Of the blocks read
    // straight, those for which `keep` (given the block's index) says so are kept; the caller
    // knows which ones it has used up. For many small records side by side, such as the entries
    // of a folder's files: one read for many blocks, and no copy of them. False when the sink
    // returns false (error empty) or a read fails (the system's reason); where the file ends,
    // the pieces end.
    static constexpr std::size_t kRunBytes = std::size_t{128} << 10;
    using BlockSink = std::function<bool(std::uint64_t at, const char* data, std::size_t size)>;
    bool ReadBlocks(std::uint64_t offset, std::uint64_t size,
                    const std::function<bool(std::uint64_t block)>& keep, const BlockSink& sink,
                    std::string& error) const;

    // Reads the blocks that hold the `size` bytes at `offset` and are not kept, each run of them
    // side by side in one read, and keeps them all: for a stretch the caller knows to be read
    // next, which a drive streams faster than it seeks back into it. At most kKeepAtOnce bytes
    // (a quarter of the blocks kept, so that the folders' blocks stay); a larger stretch is cut
    // to that. Nothing is read past the end of the file. False with the system's reason when a
    // read fails (what was read before it is kept).
    static constexpr std::size_t kKeepAtOnce = kKeptBlocks / 4 * kBlockBytes;
    bool ReadAndKeep(std::uint64_t offset, std::uint64_t size, std::string& error) const;
    // How many of the blocks [first, end) are not kept (those that are count as used).
    std::uint64_t Unkept(std::uint64_t first, std::uint64_t end) const;

    // Copies the `size` bytes at `offset` into `buffer`, as Read does, for a copy of a file's
    // data: the blocks it shares with other data (its first and its last) and those kept come
    // through the kept blocks, the whole blocks between straight into the buffer, not kept.
    ssize_t ReadThrough(void* buffer, std::size_t size, std::uint64_t offset) const;

private:
    struct Block {
        std::uint64_t index = 0;
        std::uint64_t lastUse = 0;
        std::shared_ptr<const std::vector<char>> bytes; // fewer than kBlockBytes at the end
    };
    using Bytes = std::shared_ptr<const std::vector<char>>;
    // Block `index` (from the kept ones, else read and kept); null with errno on a failure. A
    // block that reads shorter than the file's size at the opening says (the image has lost its
    // end) is handed on but not kept, so that it is read again once the image is whole.
    Bytes Get(std::uint64_t index) const;
    // Whether `size` bytes are all of block `index` by the file's size at the opening.
    bool Whole(std::uint64_t index, std::size_t size) const;
    // Block `index` when it is kept (then counted as used when `use`), else null.
    Bytes Kept(std::uint64_t index, bool use) const;
    // Keeps block `index`, in place of the one used longest ago when all places are taken;
    // returns the bytes kept for it (those of another thread that kept it first).
    Bytes Keep(std::uint64_t index, Bytes bytes) const;
    // Keeps each whole block of a run read from block `first`: `n` bytes at `data`, of blocks
    // before `end`; only those `keep` accepts, when it is given.
    void KeepRun(std::uint64_t first, std::uint64_t end, const char* data, std::size_t n,
                 const std::function<bool(std::uint64_t block)>* keep) const;

    int fd_;
    std::uint64_t fileSize_;
    mutable std::mutex mutex_;
    mutable std::vector<Block> kept_;
    mutable std::uint64_t uses_ = 0;
};
