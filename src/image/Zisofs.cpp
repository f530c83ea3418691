/*
 * Recognises zisofs data in an image and expands it block by block into a sink. ReadZisofs checks
 * the header, then walks the pointer table, where neighbouring entries bound one block's
 * compressed bytes. One inflate stream and two buffers serve all blocks, so memory use does not
 * grow with the file. Blocks reach the sink as they are expanded, so a later failure leaves
 * earlier output already delivered.
 */
#include "image/Zisofs.h"

#include "image/ImageBlocks.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

constexpr std::array<unsigned char, 8> kMagic = {0x37, 0xE4, 0x53, 0x96, 0xC9, 0xDB, 0xD6, 0x07};
constexpr std::size_t kHeaderBytes = 16;
// Block pointers read at a time.
constexpr std::size_t kPointerBatch = 4096;

std::uint32_t LittleEndian32(const unsigned char* b) {
    // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
    // bit. Bytes 10 00 01 00 (hex) give 0x00010010.
    return b[0] | b[1] << 8 | b[2] << 16 | std::uint32_t{b[3]} << 24;
}

// Reads exactly size bytes at offset; false with error set when the image ends or fails first.
bool ReadExactly(const ImageBlocks& blocks, void* buffer, std::size_t size, std::uint64_t offset,
                 std::string& error) {
    const ssize_t n = blocks.Read(buffer, size, offset);
    if (n < 0) {
        error = std::strerror(errno);
        return false;
    }
    // A short read leaves no errno to report, so it is told apart from a failed one.
    if (static_cast<std::size_t>(n) < size) {
        error = "the image ends before the compressed data does";
        return false;
    }
    return true;
}

struct InflateStream {
    z_stream z{};
    bool ready = false;
    InflateStream() { ready = inflateInit(&z) == Z_OK; }
    ~InflateStream() {
        if (ready)
            inflateEnd(&z);
    }
    // zlib's internal state points back to its z_stream, and a copy would also end the same state
    // twice.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;
};

// Expands one block of `in` into exactly `out.size()` bytes.
bool InflateBlock(InflateStream& stream, const std::vector<unsigned char>& in,
                  std::vector<char>& out, std::string& error) {
    // Each block is a zlib stream of its own; resetting keeps the memory already allocated.
    if (inflateReset(&stream.z) != Z_OK) {
        error = "the compressed data cannot be expanded";
        return false;
    }
    stream.z.next_in = const_cast<unsigned char*>(in.data());
    stream.z.avail_in = static_cast<uInt>(in.size());
    stream.z.next_out = reinterpret_cast<unsigned char*>(out.data());
    stream.z.avail_out = static_cast<uInt>(out.size());
    const int r = inflate(&stream.z, Z_FINISH);
    // Both conditions are needed: a stream that ends early leaves avail_out above zero, and one
    // that would overrun the block never reaches Z_STREAM_END.
    if (r != Z_STREAM_END || stream.z.avail_out != 0) {
        error = "a compressed block is damaged";
        return false;
    }
    return true;
}

} // namespace

bool IsZisofsHeader(std::string_view head, std::uint64_t size) {
    // The header holds the length in 32 bits, so a larger size cannot match. The length test comes
    // first because the later reads need all 16 bytes.
    if (head.size() < kHeaderBytes || size > 0xFFFFFFFFu ||
        std::memcmp(head.data(), kMagic.data(), kMagic.size()) != 0)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(head.data());
    return LittleEndian32(b + 8) == size;
}

bool ReadZisofs(const ImageBlocks& image, std::uint64_t offset, std::uint64_t size,
                const std::function<bool(const char* data, std::size_t size)>& sink,
                std::string& error) {
    error.clear();
    const std::uint64_t imageSize = image.FileSize();
    unsigned char header[kHeaderBytes];
    // Subtracting after the first comparison avoids the overflow that offset + kHeaderBytes could
    // cause.
    if (offset > imageSize || imageSize - offset < kHeaderBytes) {
        error = "the image ends before the compressed data does";
        return false;
    }
    if (!ReadExactly(image, header, sizeof header, offset, error))
        return false;
    if (!IsZisofsHeader(std::string_view(reinterpret_cast<const char*>(header), sizeof header),
                        size)) {
        error = "the compressed data has no valid header";
        return false;
    }
    // The header's size is stored in 4-byte units: a 4 here means 16 bytes, where the pointer
    // table starts.
    const unsigned headerBytes = header[12] * 4u;
    const unsigned blockLog2 = header[13];
    // Limits blocks to 32, 64 or 128 KiB, which also bounds the buffers and the shift below.
    if (headerBytes < kHeaderBytes || blockLog2 < 15 || blockLog2 > 17) {
        error = "the compressed data has an unknown block layout";
        return false;
    }
    const std::uint64_t blockBytes = std::uint64_t{1} << blockLog2;
    // Rounds up: 100000 bytes in 32768-byte blocks make 4 blocks, the last holding 1696 bytes.
    const std::uint64_t blocks = (size + blockBytes - 1) / blockBytes;
    // The compressed data of one block is never much larger than the block itself.
    const std::uint64_t maxCompressed = blockBytes * 2 + 1024;
    const std::uint64_t dataEnd = imageSize - offset; // pointers count from `offset`

    InflateStream stream;
    if (!stream.ready) {
        error = "out of memory";
        return false;
    }
    std::vector<unsigned char> pointerBytes;
    std::vector<unsigned char> in;
    std::vector<char> out;
    std::uint64_t batchFirst = 0;
    std::size_t batchCount = 0;
    // Fetches pointer i, loading a batch that begins at i when it is not in the current one. The
    // table has blocks + 1 entries, the last marking the end of the final block. Requests only
    // move forward, so a table of 5000 entries takes two reads, at 0 and 4096.
    const auto pointer = [&](std::uint64_t i, std::uint64_t& value) {
        if (i < batchFirst || i >= batchFirst + batchCount) {
            batchFirst = i;
            batchCount =
                static_cast<std::size_t>(std::min<std::uint64_t>(kPointerBatch, blocks + 1 - i));
            pointerBytes.resize(batchCount * 4);
            const std::uint64_t at = headerBytes + i * 4;
            if (at > dataEnd || pointerBytes.size() > dataEnd - at) {
                error = "the image ends before the compressed data does";
                // Empties the batch so that its unfilled bytes cannot pass for loaded pointers.
                batchCount = 0;
                return false;
            }
            if (!ReadExactly(image, pointerBytes.data(), pointerBytes.size(), offset + at, error)) {
                batchCount = 0;
                return false;
            }
        }
        value = LittleEndian32(pointerBytes.data() + (i - batchFirst) * 4);
        return true;
    };

    std::uint64_t start = 0;
    // An empty file has no blocks, so it succeeds without reading the table or calling the sink.
    if (blocks > 0 && !pointer(0, start))
        return false;
    std::uint64_t done = 0;
    for (std::uint64_t b = 0; b < blocks; ++b) {
        std::uint64_t end = 0;
        if (!pointer(b + 1, end))
            return false;
        const std::size_t length =
            static_cast<std::size_t>(std::min<std::uint64_t>(blockBytes, size - done));
        // The order matters: end - start would wrap if end were smaller. The size limit, 66560
        // bytes for a 32 KiB block, keeps a damaged pointer from causing a huge allocation.
        if (end < start || end - start > maxCompressed || end > dataEnd) {
            error = "a compressed block lies outside its data";
            return false;
        }
        out.resize(length);
        if (end == start) {
            std::memset(out.data(), 0, out.size()); // a block of zeros has no data
        } else {
            in.resize(static_cast<std::size_t>(end - start));
            if (!ReadExactly(image, in.data(), in.size(), offset + start, error) ||
                !InflateBlock(stream, in, out, error))
                return false;
        }
        // A refusal by the sink leaves error empty, which lets the caller tell it from damage.
        if (!sink(out.data(), out.size()))
            return false;
        done += length;
        // Blocks lie back to back, so this end is the next start and each pointer is fetched once.
        start = end;
    }
    return true;
}
