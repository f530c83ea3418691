#include "image/IsoTree.h"

#include "image/CalendarTime.h"
#include "text/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kBlock = 2048;
// Files larger than this are split into several extents on the disc.
constexpr std::uint64_t kLargestSingleExtent = 0xFFFFF800u;
// Continuation areas followed at most for one record.
constexpr int kMaxContinuations = 8;
// Folders nested deeper than this are left to the image library.
constexpr int kMaxDepth = 1000;
// Volume descriptors looked at, at most, before the set's terminator.
constexpr int kMaxDescriptors = 32;

std::uint32_t Le32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// The 7-byte time of a directory record or of a short Rock Ridge time stamp: years since 1900,
// month, day, hour, minute, second and the offset from UTC in quarter hours.
std::int64_t Time7(const unsigned char* v) {
    std::int64_t hour = v[3];
    std::int64_t minute = v[4];
    const int offset = static_cast<signed char>(v[6]);
    if (offset > -48 && offset < 52) {
        hour -= offset / 4;
        minute -= (offset % 4) * 15;
    }
    return SecondsOf(1900 + v[0], std::int64_t{v[1]} - 1, v[2], hour, minute, v[5]);
}

// Whether a Joliet character may change under the canonical composition the image library
// applies to converted names (combining marks, conjoining jamo and the like), or is one the
// library converts in its own way. Names with such characters are left to the library.
bool MayRecompose(std::uint32_t c) {
    static constexpr std::pair<std::uint32_t, std::uint32_t> kRanges[] = {
        {0x0300, 0x036F}, {0x0374, 0x0374}, {0x037E, 0x037E}, {0x0387, 0x0387}, {0x0483, 0x0489},
        {0x0591, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED},
        {0x0711, 0x0711}, {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x07EB, 0x07F3}, {0x0816, 0x082D},
        {0x0859, 0x085B}, {0x08D3, 0x0FFF}, {0x1000, 0x11FF}, {0x135D, 0x135F}, {0x1712, 0x1734},
        {0x1752, 0x1773}, {0x17B4, 0x17D3}, {0x17DD, 0x17DD}, {0x180B, 0x180D}, {0x18A9, 0x18A9},
        {0x1920, 0x193B}, {0x1A17, 0x1A1B}, {0x1A55, 0x1A7F}, {0x1AB0, 0x1CFF}, {0x1DC0, 0x1FFF},
        {0x2000, 0x2001}, {0x20D0, 0x20FF}, {0x2126, 0x2126}, {0x212A, 0x212B}, {0x2329, 0x232A},
        {0x2CEF, 0x2CF1}, {0x2D7F, 0x2D7F}, {0x2DE0, 0x2DFF}, {0x302A, 0x302F}, {0x3099, 0x309A},
        {0x3130, 0x318F}, {0xA66F, 0xA67D}, {0xA69E, 0xA69F}, {0xA6F0, 0xA6F1}, {0xA802, 0xA82C},
        {0xA880, 0xA8FF}, {0xA926, 0xA92D}, {0xA947, 0xA97F}, {0xA980, 0xA9C0}, {0xAA29, 0xAA4D},
        {0xAAB0, 0xAAC1}, {0xAAEB, 0xAAF6}, {0xABE3, 0xABED}, {0xD7B0, 0xDFFF}, {0xF900, 0xFAFF},
        {0xFB1D, 0xFB4F}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    };
    for (const auto& [lo, hi] : kRanges)
        if (c >= lo && c <= hi)
            return true;
    return false;
}

// A Joliet name (UTF-16BE) as UTF-8; false for a name the image library would convert in
// another way or refuse (unpaired or any surrogates, NUL, '/', characters of MayRecompose).
bool JolietToUtf8(const unsigned char* p, std::size_t bytes, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i + 1 < bytes; i += 2) {
        const std::uint32_t c = std::uint32_t{p[i]} << 8 | p[i + 1];
        if (c == 0 || c == '/' || MayRecompose(c))
            return false;
        AppendUtf16Unit(out, static_cast<std::uint16_t>(c));
    }
    return true;
}

// A volume descriptor's root folder and the volume's size in blocks.
struct Volume {
    bool present = false;
    std::uint32_t root = 0;     // block of the root folder's records
    std::uint32_t rootSize = 0; // bytes
    std::uint32_t blocks = 0;   // volume space size
    std::uint16_t blockSize = 0;
};

Volume VolumeOf(const unsigned char* d) {
    Volume v;
    v.present = true;
    v.blockSize = Le16(d + 128);
    v.blocks = Le32(d + 80);
    v.root = Le32(d + 156 + 2);
    v.rootSize = Le32(d + 156 + 10);
    return v;
}

// What is known of one entry while its record and its continuation areas are read.
struct Record {
    std::string name;
    bool nameContinues = false;
    std::string target;
    bool targetContinues = false;
    std::uint32_t mode = 0; // file type and permission bits
    bool modeFromRockRidge = false;
    std::int64_t mtime = 0;
    bool timeStamped = false; // mtime from a Rock Ridge time stamp
    bool compressed = false;
    std::uint32_t expandedSize = 0;
    bool unusual = false; // something left to the image library
    bool dotName = false; // an alternate name of "." or ".."
    bool seenEntry = false;
    std::uint32_t ceBlock = 0;
    std::uint32_t ceOffset = 0;
    std::uint32_t ceSize = 0;
    bool hasContinuation = false;

    void Reset() {
        std::string keepName = std::move(name);
        std::string keepTarget = std::move(target);
        *this = Record();
        name = std::move(keepName);
        name.clear();
        target = std::move(keepTarget);
        target.clear();
    }
};

constexpr std::uint32_t kTypeMask = 0170000;
constexpr std::uint32_t kFolderType = 0040000;
constexpr std::uint32_t kFileType = 0100000;
constexpr std::uint32_t kLinkType = 0120000;

void AlternateName(Record& r, const unsigned char* data, int length) {
    if (!r.nameContinues)
        r.name.clear();
    r.nameContinues = false;
    if (length < 1)
        return;
    switch (data[0]) {
    case 0:
    case 1:
        if (length < 2)
            return;
        r.name.append(reinterpret_cast<const char*>(data + 1),
                      static_cast<std::size_t>(length - 1));
        r.nameContinues = data[0] == 1;
        break;
    case 2:
    case 4:
        r.dotName = true; // "." or ".." as a name, as the root folder's record has
        break;
    default:
        break;
    }
}

void SymbolicLink(Record& r, const unsigned char* data, int length) {
    const char* separator = "";
    if (!r.targetContinues || r.target.empty())
        r.target.clear();
    r.targetContinues = false;
    if (length < 1)
        return;
    if (data[0] == 1)
        r.targetContinues = true;
    else if (data[0] != 0)
        return;
    ++data;
    --length;
    while (length >= 2) {
        const unsigned char flag = *data++;
        const unsigned char n = *data++;
        length -= 2;
        r.target += separator;
        separator = "/";
        switch (flag) {
        case 0:
        case 1:
            if (length < n)
                return;
            r.target.append(reinterpret_cast<const char*>(data), n);
            if (flag == 1)
                separator = "";
            break;
        case 2:
            r.target += ".";
            break;
        case 4:
            r.target += "..";
            break;
        case 8:
            r.target += "/";
            separator = "";
            break;
        case 0x10:
            r.target = "ROOT";
            break;
        case 0x20:
            r.target += "hostname";
            break;
        default:
            return;
        }
        data += n;
        length -= n;
    }
}

void TimeStamps(Record& r, const unsigned char* data, int length) {
    if (length < 1)
        return;
    const unsigned char flags = data[0];
    ++data;
    --length;
    if (flags & 0x80) {
        r.unusual = true; // the long form
        return;
    }
    if ((flags & 1) && length >= 7) {
        data += 7;
        length -= 7;
    }
    if ((flags & 2) && length >= 7) {
        r.mtime = Time7(data);
        r.timeStamped = true;
    }
}

// Reads the System Use entries in [p, end) into `r`. Whether Rock Ridge entries were seen is
// added to `rockRidge`.
void ParseSystemUse(Record& r, const unsigned char* p, const unsigned char* end, bool& rockRidge) {
    while (p + 4 <= end && p[0] >= 'A' && p[0] <= 'Z' && p[1] >= 'A' && p[1] <= 'Z' && p[2] >= 4 &&
           p + p[2] <= end) {
        const unsigned char* data = p + 4;
        const int length = p[2] - 4;
        const int version = p[3];
        const char a = static_cast<char>(p[0]);
        const char b = static_cast<char>(p[1]);
        r.seenEntry = true;
        if (a == 'C' && b == 'E') {
            if (version == 1 && length == 24) {
                if (r.hasContinuation)
                    r.unusual = true; // two continuations from one area
                r.hasContinuation = true;
                r.ceBlock = Le32(data);
                r.ceOffset = Le32(data + 8);
                r.ceSize = Le32(data + 16);
            }
        } else if (a == 'C' && b == 'L') {
            if (version == 1 && length == 8)
                r.unusual = true; // a relocated folder
        } else if (a == 'N' && b == 'M') {
            if (version == 1) {
                AlternateName(r, data, length);
                rockRidge = true;
            }
        } else if (a == 'P' && b == 'N') {
            if (version == 1 && length == 16)
                rockRidge = true;
        } else if (a == 'P' && b == 'X') {
            if (version == 1) {
                if (length >= 8) {
                    r.mode = Le32(data);
                    r.modeFromRockRidge = true;
                }
                rockRidge = true;
            }
        } else if (a == 'R' && b == 'E') {
            if (version == 1)
                r.unusual = true; // a relocated folder
        } else if (a == 'S' && b == 'L') {
            if (version == 1) {
                SymbolicLink(r, data, length);
                rockRidge = true;
            }
        } else if (a == 'S' && b == 'T') {
            if (length == 0 && version == 1) {
                r.unusual = true; // the end of System Use entries before the end of the area
                return;
            }
        } else if (a == 'T' && b == 'F') {
            if (version == 1) {
                TimeStamps(r, data, length);
                rockRidge = true;
            }
        } else if (a == 'Z' && b == 'F') {
            if (version == 1 && length == 12 && data[0] == 'p' && data[1] == 'z') {
                r.compressed = true;
                r.expandedSize = Le32(data + 4);
            }
        }
        p += p[2];
    }
}

// A folder to read: its entry in the builder, where its records lie, and where the records of
// the folder that holds it end.
struct PendingFolder {
    std::uint32_t id;
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t parentEnd;
    int depth;
    bool unread; // left for the reading of the whole tree
};

class TreeReader {
public:
    TreeReader(const ImageBlocks& blocks, std::uint64_t fileSize, std::size_t maxEntries,
               std::uint64_t deferAbove)
        : blocks_(blocks), fileSize_(fileSize), maxEntries_(maxEntries), deferAbove_(deferAbove) {}

    IsoTreeRead Read();
    ImageIndex Finish() { return layout_.Finish(); }

private:
    enum class Names { Plain, RockRidge, Joliet };
    bool ChooseTree(std::uint64_t& rootOffset, std::uint64_t& rootSize);
    // Reads one folder's records; its continuation blocks are added to `continuations`.
    IsoTreeRead ReadFolder(const PendingFolder& folder, std::vector<std::uint32_t>& continuations);
    IsoTreeRead ReadRecord(const PendingFolder& folder, const unsigned char* r,
                           std::vector<std::uint32_t>& continuations);
    // Follows the continuation areas of `r`; false when they are left to the library.
    bool FollowContinuations(Record& r, std::uint64_t folderEnd,
                             std::vector<std::uint32_t>& continuations);
    // Claims [from, to) of the image for a folder's records; false when it overlaps a part
    // claimed before (a folder met twice, or one inside another's records).
    bool Claim(std::uint64_t from, std::uint64_t to);

    const ImageBlocks& blocks_;
    std::uint64_t fileSize_;
    ImageIndexLayout layout_;
    ImageIndexLayout::Children children_; // of the folder being read
    std::size_t maxEntries_;
    std::uint64_t deferAbove_;
    Names names_ = Names::Plain;
    std::uint64_t volumeBytes_ = 0;
    std::uint32_t volumeBlocks_ = 0;
    unsigned suspSkip_ = 0;
    std::size_t entries_ = 0;
    std::deque<PendingFolder> pending_;
    std::map<std::uint64_t, std::uint64_t> claimed_; // start -> end
    std::uint64_t foldersEnd_ = 0;                   // the end of the last folder's records
    std::uint64_t firstData_ = UINT64_MAX;           // the first byte of any file's data
    std::vector<unsigned char> continuation_ = std::vector<unsigned char>(kBlock);
    std::uint64_t continuationAt_ = UINT64_MAX;
    std::uint64_t continuationReads_ = 0;
    Record record_;
    bool anyContinuation_ = false; // a record of some folder has a continuation
    // The continuation block of the root folder's own record, when it has one.
    std::optional<std::uint32_t> rootContinuation_;
};

bool TreeReader::Claim(std::uint64_t from, std::uint64_t to) {
    if (from == to)
        return true;
    auto next = claimed_.lower_bound(from);
    if (next != claimed_.end() && next->first < to)
        return false;
    if (next != claimed_.begin() && std::prev(next)->second > from)
        return false;
    claimed_.emplace(from, to);
    foldersEnd_ = std::max(foldersEnd_, to);
    return true;
}

bool TreeReader::ChooseTree(std::uint64_t& rootOffset, std::uint64_t& rootSize) {
    Volume primary;
    Volume joliet;
    unsigned char d[kBlock];
    for (int i = 0; i < kMaxDescriptors; ++i) {
        if (!blocks_.ReadExactly(d, sizeof d, (16 + static_cast<std::uint64_t>(i)) * kBlock))
            return false;
        if (std::memcmp(d + 1, "CD001", 5) != 0)
            return false;
        if (d[0] == 255)
            break;
        if (d[0] == 1) {
            if (primary.present)
                return false; // more than one primary descriptor
            primary = VolumeOf(d);
        } else if (d[0] == 2 && d[881] == 1 && !joliet.present && d[88] == '%' && d[89] == '/' &&
                   (d[90] == '@' || d[90] == 'C' || d[90] == 'E')) {
            joliet = VolumeOf(d);
        }
    }
    if (!primary.present || primary.blockSize != kBlock)
        return false;
    if (joliet.present && (joliet.blockSize != kBlock || joliet.blocks != primary.blocks ||
                           joliet.root <= primary.root))
        return false;
    volumeBlocks_ = primary.blocks;
    volumeBytes_ = std::uint64_t{primary.blocks} * kBlock;

    // The first record of the primary root folder ("." itself) says whether the tree carries
    // System Use entries and Rock Ridge.
    unsigned char dot[256];
    const std::uint64_t at = std::uint64_t{primary.root} * kBlock;
    if (primary.rootSize < 34 || !blocks_.ReadExactly(dot, 34, at) || dot[0] < 34 ||
        !blocks_.ReadExactly(dot, dot[0], at))
        return false;
    const unsigned nameLength = dot[32];
    if (nameLength == 0 || dot[0] - 33u < nameLength)
        return false;
    std::size_t suAt = 33 + nameLength + (nameLength & 1 ? 0 : 1);
    const std::size_t end = dot[0];
    bool susp = false;
    if (suAt + 7 <= end && std::memcmp(dot + suAt, "SP\x07\x01\xBE\xEF", 6) == 0) {
        susp = true;
        suspSkip_ = dot[suAt + 6];
        suAt += 7;
    }
    bool rockRidge = false;
    if (susp) {
        Record root;
        suAt = std::min<std::size_t>(suAt + suspSkip_, end);
        ParseSystemUse(root, dot + suAt, dot + end, rockRidge);
        if (root.unusual || !rockRidge)
            return false; // System Use entries without Rock Ridge: the library's own way
        if (root.hasContinuation)
            rootContinuation_ = root.ceBlock;
    }
    if (rockRidge) {
        names_ = Names::RockRidge;
        rootOffset = at;
        rootSize = primary.rootSize;
        return true;
    }
    if (joliet.present) {
        // The Joliet root must carry no System Use entries of its own either.
        const std::uint64_t jat = std::uint64_t{joliet.root} * kBlock;
        if (joliet.rootSize < 34 || !blocks_.ReadExactly(dot, 34, jat) || dot[0] < 34 ||
            !blocks_.ReadExactly(dot, dot[0], jat))
            return false;
        const unsigned n = dot[32];
        if (n == 0 || dot[0] - 33u < n)
            return false;
        const std::size_t jsuAt = 33 + n + (n & 1 ? 0 : 1);
        if (jsuAt + 7 <= dot[0] && std::memcmp(dot + jsuAt, "SP\x07\x01\xBE\xEF", 6) == 0)
            return false;
        names_ = Names::Joliet;
        rootOffset = jat;
        rootSize = joliet.rootSize;
        return true;
    }
    names_ = Names::Plain;
    rootOffset = at;
    rootSize = primary.rootSize;
    return true;
}

bool TreeReader::FollowContinuations(Record& r, std::uint64_t folderEnd,
                                     std::vector<std::uint32_t>& continuations) {
    std::uint64_t lowest = folderEnd; // a continuation never points back
    for (int hops = 0; r.hasContinuation; ++hops) {
        r.hasContinuation = false;
        const std::uint64_t at = std::uint64_t{r.ceBlock} * kBlock;
        if (hops >= kMaxContinuations || at < lowest || r.ceBlock >= volumeBlocks_ ||
            std::uint64_t{r.ceOffset} + r.ceSize > kBlock || at + kBlock > fileSize_)
            return false;
        lowest = at;
        if (continuationAt_ != at) {
            // Each block of a well-made image is read about once: more reads mean records
            // that send the reader back and forth.
            if (++continuationReads_ > fileSize_ / kBlock + 1024 ||
                !blocks_.ReadExactly(continuation_.data(), kBlock, at))
                return false;
            continuationAt_ = at;
        }
        continuations.push_back(r.ceBlock);
        bool rockRidge = false;
        const unsigned char* p = continuation_.data() + r.ceOffset;
        ParseSystemUse(r, p, p + r.ceSize, rockRidge);
        if (r.unusual)
            return false;
    }
    return true;
}

IsoTreeRead TreeReader::ReadRecord(const PendingFolder& folder, const unsigned char* p,
                                   std::vector<std::uint32_t>& continuations) {
    const unsigned length = p[0];
    if (length < 34)
        return IsoTreeRead::Unusual;
    const unsigned nameLength = p[32];
    if (nameLength == 0 || length - 33 < nameLength)
        return IsoTreeRead::Unusual;
    if (nameLength == 1 && (p[33] == 0 || p[33] == 1))
        return IsoTreeRead::Done; // the folder itself and the one that holds it
    if (++entries_ > maxEntries_)
        return IsoTreeRead::TooMany;
    const std::uint32_t block = Le32(p + 2);
    const std::uint32_t size = Le32(p + 10);
    const unsigned flags = p[25];
    const bool folderFlag = (flags & 0x02) != 0;
    if ((flags & 0x80) != 0 || block >= 0x80000000u || block >= volumeBlocks_ ||
        block + (std::uint64_t{size} + kBlock - 1) / kBlock > volumeBlocks_)
        return IsoTreeRead::Unusual;

    // One record object for all, so that its texts keep their room from entry to entry.
    Record& r = record_;
    r.Reset();
    const unsigned char* name = p + 33;
    if (names_ == Names::Joliet) {
        std::size_t bytes = nameLength;
        if (bytes > 206 || (bytes & 1) != 0)
            return IsoTreeRead::Unusual;
        if (bytes > 4 && name[bytes - 4] == 0 && name[bytes - 3] == ';' && name[bytes - 2] == 0 &&
            name[bytes - 1] == '1')
            bytes -= 4;
        if (!JolietToUtf8(name, bytes, r.name))
            return IsoTreeRead::Unusual;
    } else {
        std::size_t bytes = nameLength;
        if (bytes > 2 && name[bytes - 2] == ';' && name[bytes - 1] == '1')
            bytes -= 2;
        if (bytes > 1 && name[bytes - 1] == '.')
            --bytes;
        r.name.assign(reinterpret_cast<const char*>(name), bytes);
    }
    r.mode = folderFlag ? (kFolderType | 0700) : (kFileType | 0400);
    if (names_ == Names::RockRidge) {
        const std::size_t suAt = 33 + nameLength + (nameLength & 1 ? 0 : 1) + suspSkip_;
        bool rockRidge = false;
        if (suAt < length)
            ParseSystemUse(r, p + suAt, p + length, rockRidge);
        if (!r.seenEntry || r.unusual || r.dotName ||
            !FollowContinuations(r, folder.offset + (folder.size + kBlock - 1) / kBlock * kBlock,
                                 continuations))
            return IsoTreeRead::Unusual;
    }
    if (!r.timeStamped)
        r.mtime = Time7(p + 18);
    if (r.name.empty() || r.name.find('\0') != std::string::npos)
        return IsoTreeRead::Unusual;
    const std::uint32_t type = r.mode & kTypeMask;
    if ((type == kFolderType) != folderFlag)
        return IsoTreeRead::Unusual;
    if (names_ == Names::RockRidge && folder.id == ImageIndex::kRoot && folderFlag &&
        (r.name == "rr_moved" || r.name == ".rr_moved"))
        return IsoTreeRead::Unusual; // where relocated folders are kept

    ImageEntry e;
    e.mtime = r.mtime;
    e.mode = static_cast<std::uint16_t>(r.mode & 07777);
    std::string_view target;
    const std::uint64_t offset = std::uint64_t{block} * kBlock;
    if (type == kFolderType) {
        e.kind = ImageEntryKind::Folder;
        e.unread = (std::uint64_t{size} + kBlock - 1) / kBlock * kBlock > deferAbove_;
    } else if (type == kLinkType) {
        e.kind = ImageEntryKind::Link;
        target = r.target;
    } else if (type == kFileType) {
        e.kind = ImageEntryKind::File;
        e.size = r.compressed ? r.expandedSize : size;
        if (size > 0) {
            e.dataOffset = offset;
            firstData_ = std::min(firstData_, offset);
        }
        e.data = r.compressed                    ? ImageData::Zisofs
                 : e.size > kLargestSingleExtent ? ImageData::Sequential
                                                 : ImageData::InPlace;
        if (e.size > 0 && e.data == ImageData::InPlace &&
            (e.dataOffset > fileSize_ || e.size > fileSize_ - e.dataOffset))
            return IsoTreeRead::Unusual; // the library's reader says what is wrong
    } else {
        return IsoTreeRead::Done; // devices and pipes have no place on a disc
    }
    // A folder's children are read when their turn comes; its blocks and size wait in the tag.
    children_.Add(e, r.name, target,
                  e.kind == ImageEntryKind::Folder ? std::uint64_t{block} << 32 | size : 0);
    return IsoTreeRead::Done;
}

IsoTreeRead TreeReader::ReadFolder(const PendingFolder& folder,
                                   std::vector<std::uint32_t>& continuations) {
    const std::uint64_t span = (folder.size + kBlock - 1) / kBlock * kBlock;
    if (folder.depth > kMaxDepth || folder.offset < folder.parentEnd ||
        folder.offset + folder.size > volumeBytes_ || folder.offset + span > fileSize_ ||
        !Claim(folder.offset, folder.offset + span))
        return IsoTreeRead::Unusual;
    // The records in the pieces the image's blocks give (whole sectors each).
    IsoTreeRead result = IsoTreeRead::Done;
    std::string error;
    const bool read = blocks_.Stream(
        folder.offset, span,
        [&](const char* data, std::size_t size) {
            for (std::size_t s = 0; s + kBlock <= size; s += kBlock) {
                const auto* p = reinterpret_cast<const unsigned char*>(data) + s;
                const unsigned char* end = p + kBlock;
                while (p < end && *p != 0 && p + *p <= end) {
                    result = ReadRecord(folder, p, continuations);
                    if (result != IsoTreeRead::Done)
                        return false;
                    p += *p;
                }
            }
            return true;
        },
        error);
    if (result != IsoTreeRead::Done)
        return result;
    return read ? IsoTreeRead::Done : IsoTreeRead::Unusual;
}

IsoTreeRead TreeReader::Read() {
    std::uint64_t rootOffset = 0;
    std::uint64_t rootSize = 0;
    if (!ChooseTree(rootOffset, rootSize))
        return IsoTreeRead::Unusual;
    pending_.push_back({ImageIndex::kRoot, rootOffset, rootSize, 0, 0, false});
    std::vector<std::uint32_t> continuations;
    while (!pending_.empty()) {
        const PendingFolder folder = pending_.front();
        pending_.pop_front();
        continuations.clear();
        children_.Clear();
        if (folder.id != layout_.NextFolder())
            return IsoTreeRead::Unusual;
        if (folder.unread) {
            // Left for the whole tree's reading; the folder holds nothing in this part.
            if (!layout_.SetChildren(children_))
                return IsoTreeRead::Unusual;
            continue;
        }
        const IsoTreeRead r = ReadFolder(folder, continuations);
        if (r != IsoTreeRead::Done)
            return r;
        const auto first = layout_.SetChildren(children_);
        if (!first)
            return IsoTreeRead::Unusual; // a name twice in one folder
        const std::size_t before = pending_.size();
        for (std::size_t i = 0; i < children_.list.size(); ++i) {
            const ImageIndexLayout::Child& c = children_.list[i];
            if (c.entry.kind == ImageEntryKind::Folder)
                pending_.push_back({static_cast<std::uint32_t>(*first + i), (c.tag >> 32) * kBlock,
                                    c.tag & 0xFFFFFFFFu, 0, folder.depth + 1, c.entry.unread});
        }
        // The root folder's own continuation (where Rock Ridge names itself) holds no entry:
        // it counts with the root's records when it follows them, else it is looked at last.
        if (folder.id == ImageIndex::kRoot && rootContinuation_ &&
            std::uint64_t{*rootContinuation_} * kBlock ==
                folder.offset + (folder.size + kBlock - 1) / kBlock * kBlock) {
            continuations.push_back(*rootContinuation_);
            rootContinuation_.reset();
        }
        anyContinuation_ = anyContinuation_ || !continuations.empty();
        // Continuation areas lie in the blocks right after the folder's records, one after
        // another, as the library reads them.
        std::uint64_t end = folder.offset + (folder.size + kBlock - 1) / kBlock * kBlock;
        std::sort(continuations.begin(), continuations.end());
        continuations.erase(std::unique(continuations.begin(), continuations.end()),
                            continuations.end());
        for (const std::uint32_t block : continuations) {
            if (std::uint64_t{block} * kBlock != end)
                return IsoTreeRead::Unusual;
            end += kBlock;
        }
        if (!continuations.empty() && !Claim(std::uint64_t{continuations.front()} * kBlock, end))
            return IsoTreeRead::Unusual;
        for (std::size_t i = before; i < pending_.size(); ++i)
            pending_[i].parentEnd = end;
    }
    // All folders come before the data of all files, as the library expects.
    if (firstData_ < foldersEnd_)
        return IsoTreeRead::Unusual;
    // A root continuation elsewhere is read by the library only when its reading comes to that
    // block, and keeps the continuations of later records from being read before it: such a
    // tree is left to the library unless no record has a continuation.
    if (rootContinuation_) {
        const std::uint64_t at = std::uint64_t{*rootContinuation_} * kBlock;
        const auto next = claimed_.upper_bound(at);
        if (anyContinuation_ || at < rootOffset || *rootContinuation_ >= volumeBlocks_ ||
            (next != claimed_.end() && next->first < at + kBlock) ||
            (next != claimed_.begin() && std::prev(next)->second > at))
            return IsoTreeRead::Unusual;
    }
    return IsoTreeRead::Done;
}

} // namespace

IsoTreeRead ReadIsoTree(int fd, std::uint64_t fileSize, ImageIndex& index, std::size_t maxEntries,
                        std::uint64_t deferAbove) {
    const ImageBlocks blocks(fd, fileSize);
    return ReadIsoTree(blocks, index, maxEntries, deferAbove);
}

IsoTreeRead ReadIsoTree(const ImageBlocks& blocks, ImageIndex& index, std::size_t maxEntries,
                        std::uint64_t deferAbove) {
    TreeReader reader(blocks, blocks.FileSize(), maxEntries, deferAbove);
    const IsoTreeRead read = reader.Read();
    if (read == IsoTreeRead::Done)
        index = reader.Finish();
    return read;
}
