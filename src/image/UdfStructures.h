#pragma once

// The on-disc structures of UDF that the reader parses itself (ECMA-167 as UDF uses it): the
// descriptor tags, the file entries and their allocation descriptors. Only what the reading of
// the tree needs of them; the rest is left to libudfread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace udf {

// The logical block of UDF on a disc (libudfread's UDF_BLOCK_SIZE).
constexpr std::size_t kBlock = 2048;
// Descriptor tag identifiers.
constexpr std::uint16_t kTagPartition = 5;
constexpr std::uint16_t kTagFileSet = 256;
constexpr std::uint16_t kTagFileIdentifier = 257;
constexpr std::uint16_t kTagFileEntry = 261;
constexpr std::uint16_t kTagExtendedFileEntry = 266;
// File types of the ICB tag.
constexpr std::uint8_t kTypeUnspecified = 0;
constexpr std::uint8_t kTypeRegular = 5;

// Little-endian numbers. Inline: they are read for every identifier and entry.
inline std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
inline std::uint64_t U64(const unsigned char* p) {
    return U32(p) | std::uint64_t{U32(p + 4)} << 32;
}

// A descriptor tag (ECMA-167 3/7.2) whose checksum holds: its identifier, or -1.
inline int TagId(const unsigned char* p, std::size_t size) {
    if (size < 16)
        return -1;
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += p[i];
    return (sum & 0xFF) == p[4] ? U16(p) : -1;
}

// What the parser needs of a file entry (ECMA-167 4/14.9) or an extended one (4/14.17).
struct FileEntry {
    std::uint8_t type = 0;
    std::uint8_t adType = 0; // 0 short, 1 long, 3 data in the entry itself
    std::uint16_t mode = 0;
    std::int64_t mtime = 0;
    std::uint64_t size = 0;
    std::string_view ads; // the allocation descriptors, or the data itself
};

// The file entry in `block` (which it points into); nullopt when the block holds none or its
// lengths reach past the block.
std::optional<FileEntry> ParseFileEntry(std::string_view block);

// Where a file's data lies in the image when it is one run of recorded blocks; nullopt when
// it is kept otherwise (in the entry, in pieces, unrecorded, in another partition).
std::optional<std::uint64_t> ContiguousData(const FileEntry& fe, std::uint64_t partitionStart);

// How a file's data kept otherwise than in one run of blocks is held.
enum class Held {
    Yes,     // every byte lies in the image, or is an unrecorded extent (zeros by definition)
    No,      // extents past the image's data, or shorter than the file: damage
    Unknown, // kept in a way left to the library (chained or extended descriptors, another
             // partition)
};
Held DataHeld(const FileEntry& fe, std::uint64_t partitionStart, std::uint64_t fileSize);

// What is known of a folder before its turn: where its file entry lies and how its data is
// held, or the data itself when the library has read it already.
struct FolderSource {
    std::uint64_t entryBlock = 0; // the image's sector that holds the file entry
    std::uint64_t size = 0;       // of the data
    std::uint8_t adType = 0;
    std::string ads; // the allocation descriptors, or the data itself
    std::optional<std::string> data;
};

// The data of a folder from the blocks that the library read for it (lba, bytes) from `first`
// on: its file entry first, then (unless the entry holds it) the folder's data.
std::optional<std::string>
FolderData(const std::vector<std::pair<std::uint32_t, std::string>>& reads, std::size_t first);

} // namespace udf
