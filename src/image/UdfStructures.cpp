/*
 * Parses file entries from raw blocks and works out from their allocation descriptors where the
 * data lies and whether the image holds it. A parsed entry keeps a view of its descriptors, so the
 * block must outlive it. The tree's reader first asks for one contiguous run, and only when there
 * is none asks how the data is held. For folders that the library read, the data is put together
 * from the blocks captured meanwhile.
 */
#include "image/UdfStructures.h"

#include "image/CalendarTime.h"

#include <algorithm>

namespace udf {

namespace {

// A UDF timestamp (ECMA-167 1/7.3) as seconds since the epoch.
std::int64_t Timestamp(const unsigned char* p) {
    const std::uint16_t typeAndZone = U16(p);
    // The zone is a signed 12-bit count of minutes: 0xFC4 is 4036, less 4096 is -60, which adds an
    // hour to reach UTC.
    int zone = typeAndZone & 0x0FFF;
    if (zone & 0x0800)
        zone -= 0x1000;
    std::int64_t seconds = SecondsOf(static_cast<std::int16_t>(U16(p + 2)), std::int64_t{p[4]} - 1,
                                     p[5], p[6], p[7], p[8]);
    // The value -2047, which stands for no zone given, falls outside the range and leaves the time
    // as it is.
    if ((typeAndZone >> 12) == 1 && zone >= -1440 && zone <= 1440)
        seconds -= std::int64_t{zone} * 60;
    return seconds;
}

} // namespace

std::optional<FileEntry> ParseFileEntry(std::string_view block) {
    const auto* p = reinterpret_cast<const unsigned char*>(block.data());
    const int tag = TagId(p, block.size());
    const bool extended = tag == kTagExtendedFileEntry;
    if (tag != kTagFileEntry && !extended)
        return std::nullopt;
    const std::size_t head = extended ? 216 : 176;
    if (block.size() < head)
        return std::nullopt;
    FileEntry fe;
    fe.type = p[27];
    fe.adType = U16(p + 34) & 7;
    // Each class has five bits, of which the low three match Unix's read, write and execute:
    // 0x1084 becomes 0444.
    const std::uint32_t perm = U32(p + 44);
    fe.mode =
        static_cast<std::uint16_t>(((perm >> 10) & 7) << 6 | ((perm >> 5) & 7) << 3 | (perm & 7));
    fe.size = U64(p + 56);
    fe.mtime = Timestamp(p + (extended ? 92 : 84));
    const std::uint32_t ea = U32(p + (extended ? 208 : 168));
    const std::uint32_t ad = U32(p + (extended ? 212 : 172));
    // Compared by subtraction, left to right, so that lengths from the disc cannot wrap; the
    // second test relies on the first having passed.
    if (ea > block.size() - head || ad > block.size() - head - ea)
        return std::nullopt;
    fe.ads = block.substr(head + ea, ad);
    return fe;
}

std::optional<std::uint64_t> ContiguousData(const FileEntry& fe, std::uint64_t partitionStart) {
    if (fe.adType > 1)
        return std::nullopt;
    const std::size_t step = fe.adType == 0 ? 8 : 16;
    std::optional<std::uint64_t> start;
    std::uint64_t next = 0, covered = 0;
    // With the partition at 300, a file of 5000 bytes in extents of 4096 at block 10 and 904 at
    // block 12 starts at 310 and expects 312 next, which matches: the result is 310 * 2048 =
    // 634880.
    for (std::size_t at = 0; at + step <= fe.ads.size() && covered < fe.size; at += step) {
        const auto* p = reinterpret_cast<const unsigned char*>(fe.ads.data() + at);
        const std::uint32_t length = U32(p) & 0x3FFFFFFF;
        if (length == 0)
            break;
        // The top two bits are the extent's type, and only 0 is recorded data; a long descriptor
        // must also name partition 0, the one that partitionStart is for.
        if ((U32(p) >> 30) != 0 || (step == 16 && U16(p + 8) != 0))
            return std::nullopt;
        const std::uint64_t lba = partitionStart + U32(p + 4);
        if (start && lba != next)
            return std::nullopt;
        if (!start)
            start = lba;
        next = lba + (length + kBlock - 1) / kBlock;
        covered += length;
        if (covered < fe.size && length % kBlock != 0)
            return std::nullopt; // only the last extent may end within a block
    }
    // An empty file ends here too, having no start, so callers settle size 0 beforehand.
    if (covered < fe.size || !start)
        return std::nullopt;
    return *start * kBlock;
}

Held DataHeld(const FileEntry& fe, std::uint64_t partitionStart, std::uint64_t fileSize) {
    if (fe.adType == 3)
        return fe.size <= fe.ads.size() ? Held::Yes : Held::No;
    if (fe.adType > 1)
        return Held::Unknown;
    const std::size_t step = fe.adType == 0 ? 8 : 16;
    std::uint64_t covered = 0;
    for (std::size_t at = 0; at + step <= fe.ads.size() && covered < fe.size; at += step) {
        const auto* p = reinterpret_cast<const unsigned char*>(fe.ads.data() + at);
        const std::uint32_t length = U32(p) & 0x3FFFFFFF;
        const std::uint32_t type = U32(p) >> 30;
        if (length == 0)
            break;
        // Type 3 points to further descriptors, which are not followed here.
        if (type == 3 || (step == 16 && U16(p + 8) != 0))
            return Held::Unknown;
        // Types 1 and 2 are unrecorded: they count as covered but have no bytes to look for in the
        // image.
        if (type == 0) {
            const std::uint64_t from = (partitionStart + U32(p + 4)) * kBlock;
            if (from > fileSize || length > fileSize - from)
                return Held::No;
        }
        covered += length;
    }
    return covered < fe.size ? Held::No : Held::Yes;
}

std::optional<std::string>
FolderData(const std::vector<std::pair<std::uint32_t, std::string>>& reads, std::size_t first) {
    if (first >= reads.size())
        return std::nullopt;
    const auto fe = ParseFileEntry(reads[first].second);
    if (!fe || fe->type != 4)
        return std::nullopt;
    if (fe->adType == 3)
        return std::string(fe->ads.substr(0, std::min<std::uint64_t>(fe->size, fe->ads.size())));
    std::string data;
    // Stops once the size is reached, and the surplus of the last block is cut: a folder of 3000
    // bytes takes two blocks, 4096 bytes, and drops 1096.
    for (std::size_t i = first + 1; i < reads.size() && data.size() < fe->size; ++i)
        data += reads[i].second;
    if (data.size() > fe->size)
        data.resize(static_cast<std::size_t>(fe->size));
    return data;
}

} // namespace udf
