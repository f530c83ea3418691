#include "image/UdfReader.h"

#include "image/ImageBlocks.h"
#include "image/UdfLibrary.h"
#include "text/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr std::size_t kBlock = UDF_BLOCK_SIZE;
constexpr std::uint16_t kTagPartition = 5;
constexpr std::uint16_t kTagFileSet = 256;
constexpr std::uint16_t kTagFileIdentifier = 257;
constexpr std::uint16_t kTagFileEntry = 261;
constexpr std::uint16_t kTagExtendedFileEntry = 266;
// File identifier characteristics.
constexpr std::uint8_t kHidden = 1;
constexpr std::uint8_t kDirectory = 2;
constexpr std::uint8_t kDeleted = 4;
constexpr std::uint8_t kParent = 8;
// File types of the ICB tag.
constexpr std::uint8_t kTypeUnspecified = 0;
constexpr std::uint8_t kTypeRegular = 5;
// Blocks that one step of the library (opening the volume, a folder or a file) may read: a
// chain of allocation extents that leads back to itself would otherwise never end.
constexpr std::uint32_t kStepBlocks = 1u << 15;
// Folders deeper than this are a damaged tree; no disc nests its folders so deep.
constexpr int kMaxDepth = 256;

std::uint16_t U16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t U32(const unsigned char* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
std::uint64_t U64(const unsigned char* p) {
    return U32(p) | std::uint64_t{U32(p + 4)} << 32;
}

// A descriptor tag (ECMA-167 3/7.2) whose checksum holds: its identifier, or -1.
int TagId(const unsigned char* p, std::size_t size) {
    if (size < 16)
        return -1;
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += p[i];
    return (sum & 0xFF) == p[4] ? U16(p) : -1;
}

// The image as libudfread's block input: pread on the image's descriptor, every block read
// while a capture is on kept for the parser here, and a budget of blocks for each step.
struct Input {
    udfread_block_input base{}; // first: the library hands back a pointer to it
    const ImageBlocks* image = nullptr;
    std::uint32_t blocks = 0;
    std::uint32_t budget = kStepBlocks;
    bool capture = false;
    std::vector<std::pair<std::uint32_t, std::string>> captured; // lba, bytes
    int lastErrno = 0;

    void Begin(bool keep) {
        budget = kStepBlocks;
        capture = keep;
        captured.clear();
    }
};

int InputRead(udfread_block_input* base, std::uint32_t lba, void* buffer, std::uint32_t count,
              int) {
    auto* in = reinterpret_cast<Input*>(base);
    if (lba >= in->blocks || count == 0)
        return 0;
    count = std::min(count, in->blocks - lba);
    if (in->budget != 0xFFFFFFFFu) {
        if (in->budget < count)
            return -1;
        in->budget -= count;
    }
    if (!in->image->ReadExactly(buffer, std::size_t{count} * kBlock, std::uint64_t{lba} * kBlock)) {
        in->lastErrno = errno ? errno : EIO;
        return -1;
    }
    if (in->capture)
        in->captured.emplace_back(lba, std::string(static_cast<char*>(buffer), count * kBlock));
    return static_cast<int>(count);
}

std::uint32_t InputSize(udfread_block_input* base) {
    return reinterpret_cast<Input*>(base)->blocks;
}

struct UdfCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(udfread* u) const { lib->close(u); }
};
struct DirCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(UDFDIR* d) const { lib->closedir(d); }
};
struct FileCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(UDFFILE* f) const { lib->file_close(f); }
};
using UdfPtr = std::unique_ptr<udfread, UdfCloser>;
using DirPtr = std::unique_ptr<UDFDIR, DirCloser>;
using FilePtr = std::unique_ptr<UDFFILE, FileCloser>;

// The volume opened through libudfread on our input; the input outlives the library's handle.
struct Volume {
    const UdfLibrary* lib = nullptr;
    std::unique_ptr<Input> input = std::make_unique<Input>();
    UdfPtr udf;
};

std::optional<Volume> OpenVolume(const ImageBlocks& image, bool capture, std::string& why) {
    const std::uint64_t fileSize = image.FileSize();
    Volume v;
    v.lib = LoadUdfLibrary(why);
    if (!v.lib)
        return std::nullopt;
    v.input->base.read = InputRead;
    v.input->base.size = InputSize;
    v.input->image = &image;
    v.input->blocks = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(fileSize / kBlock, std::uint64_t{0xFFFFFFFFu}));
    v.input->Begin(capture);
    v.udf = UdfPtr(v.lib->init(), UdfCloser{v.lib});
    if (!v.udf) {
        why = "out of memory";
        return std::nullopt;
    }
    if (v.lib->open_input(v.udf.get(), &v.input->base) < 0) {
        // The library closes nothing of ours: our input has no close function.
        why = v.input->lastErrno ? std::strerror(v.input->lastErrno)
                                 : "its UDF volume cannot be read";
        return std::nullopt;
    }
    return v;
}

// A UDF timestamp (ECMA-167 1/7.3) as seconds since the epoch.
std::int64_t Timestamp(const unsigned char* p) {
    const std::uint16_t typeAndZone = U16(p);
    int zone = typeAndZone & 0x0FFF;
    if (zone & 0x0800)
        zone -= 0x1000;
    std::tm t{};
    t.tm_year = static_cast<std::int16_t>(U16(p + 2)) - 1900;
    t.tm_mon = p[4] - 1;
    t.tm_mday = p[5];
    t.tm_hour = p[6];
    t.tm_min = p[7];
    t.tm_sec = p[8];
    std::int64_t seconds = timegm(&t);
    if ((typeAndZone >> 12) == 1 && zone >= -1440 && zone <= 1440)
        seconds -= std::int64_t{zone} * 60;
    return seconds;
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
    const std::uint32_t perm = U32(p + 44);
    fe.mode =
        static_cast<std::uint16_t>(((perm >> 10) & 7) << 6 | ((perm >> 5) & 7) << 3 | (perm & 7));
    fe.size = U64(p + 56);
    fe.mtime = Timestamp(p + (extended ? 92 : 84));
    const std::uint32_t ea = U32(p + (extended ? 208 : 168));
    const std::uint32_t ad = U32(p + (extended ? 212 : 172));
    if (ea > block.size() - head || ad > block.size() - head - ea)
        return std::nullopt;
    fe.ads = block.substr(head + ea, ad);
    return fe;
}

// Where a file's data lies in the image when it is one run of recorded blocks; nullopt when
// it is kept otherwise (in the entry, in pieces, unrecorded, in another partition).
std::optional<std::uint64_t> ContiguousData(const FileEntry& fe, std::uint64_t partitionStart) {
    if (fe.adType > 1)
        return std::nullopt;
    const std::size_t step = fe.adType == 0 ? 8 : 16;
    std::optional<std::uint64_t> start;
    std::uint64_t next = 0, covered = 0;
    for (std::size_t at = 0; at + step <= fe.ads.size() && covered < fe.size; at += step) {
        const auto* p = reinterpret_cast<const unsigned char*>(fe.ads.data() + at);
        const std::uint32_t length = U32(p) & 0x3FFFFFFF;
        if (length == 0)
            break;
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
    if (covered < fe.size || !start)
        return std::nullopt;
    return *start * kBlock;
}

// How a file's data kept otherwise than in one run of blocks is held.
enum class Held {
    Yes,     // every byte lies in the image, or is an unrecorded extent (zeros by definition)
    No,      // extents past the image's data, or shorter than the file: damage
    Unknown, // kept in a way left to the library (chained or extended descriptors, another
             // partition)
};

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
        if (type == 3 || (step == 16 && U16(p + 8) != 0))
            return Held::Unknown;
        if (type == 0) {
            const std::uint64_t from = (partitionStart + U32(p + 4)) * kBlock;
            if (from > fileSize || length > fileSize - from)
                return Held::No;
        }
        covered += length;
    }
    return covered < fe.size ? Held::No : Held::Yes;
}

// A CS0 name (OSTA compressed unicode) in the form libudfread gives its names: each 16-bit
// unit on its own as UTF-8.
std::string NameOf(const unsigned char* p, std::size_t length) {
    std::string out;
    if (length < 1 || (p[0] != 8 && p[0] != 16))
        return out;
    const bool wide = p[0] == 16;
    for (std::size_t i = 1; i + (wide ? 1 : 0) < length; i += wide ? 2 : 1) {
        const unsigned c = wide ? (p[i] << 8 | p[i + 1]) : p[i];
        if (c == 0)
            return {};
        AppendUtf16Unit(out, static_cast<std::uint16_t>(c));
    }
    return out;
}

struct Identifier {
    std::string name;
    std::uint8_t characteristics = 0;
    std::uint32_t icb = 0; // logical block of the entry's file entry
    std::uint16_t partition = 0;
};

// The file identifiers of a folder's data (ECMA-167 4/14.4), parent and deleted ones left out;
// false when the data is no folder's.
bool ParseFolder(std::string_view data, std::vector<Identifier>& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t at = 0;
    while (data.size() - at >= 38) {
        if (TagId(p + at, data.size() - at) != kTagFileIdentifier)
            return false;
        const std::uint8_t nameLength = p[at + 19];
        const std::uint16_t useLength = U16(p + at + 36);
        const std::size_t length = (38u + useLength + nameLength + 3u) & ~std::size_t{3};
        if (38u + useLength + nameLength > data.size() - at)
            return false;
        Identifier id;
        id.characteristics = p[at + 18];
        id.icb = U32(p + at + 24);
        id.partition = U16(p + at + 28);
        if (!(id.characteristics & (kParent | kDeleted))) {
            id.name = NameOf(p + at + 38 + useLength, nameLength);
            if (!id.name.empty() && id.name != "." && id.name != ".." &&
                id.name.find('/') == std::string::npos)
                out.push_back(std::move(id));
        }
        at += std::min(length, data.size() - at);
    }
    return true;
}

// The data of a folder from the blocks that the library read for it: its file entry first,
// then (unless the entry holds it) the folder's data.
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
    for (std::size_t i = first + 1; i < reads.size() && data.size() < fe->size; ++i)
        data += reads[i].second;
    if (data.size() > fe->size)
        data.resize(static_cast<std::size_t>(fe->size));
    return data;
}

class TreeReader {
public:
    TreeReader(const ImageBlocks& image, ImageIndexBuilder& builder, std::size_t maxEntries,
               std::uint64_t deferAbove)
        : image_(image), fileSize_(image.FileSize()), builder_(builder), maxEntries_(maxEntries),
          deferAbove_(deferAbove) {}

    bool Read(bool& tooMany, std::string& why) {
        auto volume = OpenVolume(image_, true, why);
        if (!volume)
            return false;
        volume_ = std::move(*volume);
        Input& in = *volume_.input;
        // From the blocks read to open the volume: the physical partition's start, the root's
        // place in the file set descriptor, and the root folder (its entry follows the file set
        // descriptor).
        std::optional<std::size_t> fileSet;
        std::uint32_t rootIcb = 0;
        for (std::size_t i = 0; i < in.captured.size(); ++i) {
            const auto* p = reinterpret_cast<const unsigned char*>(in.captured[i].second.data());
            const int tag = TagId(p, in.captured[i].second.size());
            if (tag == kTagPartition && !partitionStart_)
                partitionStart_ = U32(p + 188);
            if (tag == kTagFileSet) {
                fileSet = i;
                rootIcb = U32(p + 404);
                icbPartition_ = U16(p + 408);
            }
        }
        std::vector<Identifier> root;
        std::optional<std::string> data;
        if (fileSet)
            data = FolderData(in.captured, *fileSet + 1);
        if (!fileSet || !partitionStart_ || *fileSet + 1 >= in.captured.size() || !data ||
            !ParseFolder(*data, root)) {
            why = "its UDF root folder cannot be read";
            return false;
        }
        const std::uint32_t rootLba = in.captured[*fileSet + 1].first;
        icbBase_ = static_cast<std::int64_t>(rootLba) - rootIcb;
        folders_.insert(rootLba);
        DirPtr dir(volume_.lib->opendir(volume_.udf.get(), "/"), DirCloser{volume_.lib});
        if (!dir) {
            why = "its UDF root folder cannot be read";
            return false;
        }
        const bool ok = Walk(dir.get(), root, "", 0);
        tooMany = tooMany_;
        why = why_;
        return ok;
    }

private:
    bool Fail(const std::string& why) {
        why_ = why;
        return false;
    }

    bool Walk(UDFDIR* dir, const std::vector<Identifier>& children, const std::string& path,
              int depth) {
        if (depth > kMaxDepth)
            return Fail("its folders nest deeper than " + std::to_string(kMaxDepth) + " levels");
        for (const Identifier& child : children) {
            if (++entries_ > maxEntries_) {
                tooMany_ = true;
                return false;
            }
            const std::string childPath = path.empty() ? child.name : path + "/" + child.name;
            ImageEntry e;
            e.hidden = (child.characteristics & kHidden) != 0;
            if (child.characteristics & kDirectory) {
                // A large folder is left unread when its own entry, read straight, says so.
                std::string block;
                if (deferAbove_ != UINT64_MAX && EntryInPlace(child, block)) {
                    const auto fe = ParseFileEntry(block);
                    if (fe && fe->type == 4 && fe->size > deferAbove_) {
                        e.kind = ImageEntryKind::Folder;
                        e.mtime = fe->mtime;
                        e.mode = fe->mode;
                        e.unread = true;
                        builder_.Add(childPath, e);
                        continue;
                    }
                }
                Input& in = *volume_.input;
                in.Begin(true);
                DirPtr sub(volume_.lib->opendir_at(dir, child.name.c_str()),
                           DirCloser{volume_.lib});
                in.capture = false;
                std::vector<Identifier> grandChildren;
                std::optional<std::string> data;
                if (sub)
                    data = FolderData(in.captured, 0);
                if (!sub || !data || !ParseFolder(*data, grandChildren))
                    return Fail("the folder \"" + childPath + "\" cannot be read");
                if (!folders_.insert(in.captured.front().first).second)
                    return Fail("its folders form a loop at \"" + childPath + "\"");
                const auto fe = ParseFileEntry(in.captured.front().second);
                e.kind = ImageEntryKind::Folder;
                e.mtime = fe->mtime;
                e.mode = fe->mode;
                builder_.Add(childPath, e);
                if (!Walk(sub.get(), grandChildren, childPath, depth + 1))
                    return false;
                continue;
            }
            std::string block;
            if (!FileEntryOf(dir, child, block))
                return Fail("the entry of \"" + childPath + "\" cannot be read");
            const auto fe = ParseFileEntry(block);
            if (!fe)
                return Fail("the entry of \"" + childPath + "\" is damaged");
            if (fe->type != kTypeRegular && fe->type != kTypeUnspecified)
                continue; // links, devices and pipes have no place on a disc
            e.kind = ImageEntryKind::File;
            e.size = fe->size;
            e.mtime = fe->mtime;
            e.mode = fe->mode;
            const auto at = fe->size == 0 ? std::optional<std::uint64_t>(0)
                                          : ContiguousData(*fe, partitionStart_);
            if (at) {
                e.data = ImageData::InPlace;
                e.dataOffset = *at;
                if (*at > fileSize_ || fe->size > fileSize_ - *at)
                    return Fail("the data of \"" + childPath + "\" lies past the end");
            } else {
                // Data the image does not hold is the file's damage, never zeros.
                e.data = DataHeld(*fe, partitionStart_, fileSize_) == Held::No
                             ? ImageData::Missing
                             : ImageData::Sequential;
            }
            builder_.Add(childPath, e);
        }
        return true;
    }

    // The block of an entry read at the place its identifier gives, when the tag there
    // confirms it.
    bool EntryInPlace(const Identifier& child, std::string& block) {
        block.assign(kBlock, '\0');
        const std::int64_t lba = icbBase_ + child.icb;
        if (child.partition != icbPartition_ || lba < 0 ||
            !image_.ReadExactly(block.data(), kBlock, static_cast<std::uint64_t>(lba) * kBlock))
            return false;
        const auto* p = reinterpret_cast<const unsigned char*>(block.data());
        const int tag = TagId(p, kBlock);
        return (tag == kTagFileEntry || tag == kTagExtendedFileEntry) && U32(p + 12) == child.icb;
    }

    // The block of a file's entry: read at the place the identifier gives when the tag there
    // confirms it, else through the library.
    bool FileEntryOf(UDFDIR* dir, const Identifier& child, std::string& block) {
        if (EntryInPlace(child, block))
            return true;
        Input& in = *volume_.input;
        in.Begin(true);
        FilePtr file(volume_.lib->file_openat(dir, child.name.c_str()), FileCloser{volume_.lib});
        in.capture = false;
        if (!file || in.captured.empty())
            return false;
        block = in.captured.front().second;
        return true;
    }

    const ImageBlocks& image_;
    std::uint64_t fileSize_;
    ImageIndexBuilder& builder_;
    std::size_t maxEntries_;
    std::uint64_t deferAbove_;
    Volume volume_;
    std::uint64_t partitionStart_ = 0;
    std::int64_t icbBase_ = 0;
    std::uint16_t icbPartition_ = 0;
    std::unordered_set<std::uint32_t> folders_; // the file entries of the folders seen
    std::size_t entries_ = 0;
    bool tooMany_ = false;
    std::string why_;
};

} // namespace

bool HasUdfVolume(const ImageBlocks& image) {
    bool beginning = false;
    for (std::uint64_t sector = 16; sector < 16 + 64; ++sector) {
        unsigned char d[7];
        if (!image.ReadExactly(d, sizeof d, sector * kBlock))
            return false;
        const std::string_view id(reinterpret_cast<const char*>(d + 1), 5);
        if (id == "BEA01")
            beginning = true;
        else if (beginning && (id == "NSR02" || id == "NSR03"))
            return true;
        else if (id == "TEA01")
            beginning = false;
        else if (id != "CD001" && id != "BOOT2" && id != "CDW02")
            return false; // the end of the volume recognition sequence
    }
    return false;
}

bool HasUdfSignature(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool yes = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     HasUdfVolume(ImageBlocks(fd, static_cast<std::uint64_t>(st.st_size)));
    close(fd);
    return yes;
}

bool IsoHasLongNames(const ImageBlocks& image) {
    unsigned char d[kBlock];
    std::optional<std::uint32_t> rootExtent;
    for (std::uint64_t sector = 16; sector < 16 + 64; ++sector) {
        if (!image.ReadExactly(d, sizeof d, sector * kBlock) ||
            std::memcmp(d + 1, "CD001", 5) != 0 || d[0] == 255)
            break;
        if (d[0] == 1 && !rootExtent)
            rootExtent = U32(d + 156 + 2);
        if (d[0] == 2 && d[88] == '%' && d[89] == '/' &&
            (d[90] == '@' || d[90] == 'C' || d[90] == 'E'))
            return true; // Joliet
    }
    // Rock Ridge: the "." record of the root starts its system use area with SUSP's "SP".
    if (!rootExtent || !image.ReadExactly(d, sizeof d, std::uint64_t{*rootExtent} * kBlock))
        return false;
    const std::size_t recordLength = d[0];
    const std::size_t nameLength = d[32];
    std::size_t su = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
    return recordLength <= kBlock && su + 7 <= recordLength && d[su] == 'S' && d[su + 1] == 'P' &&
           d[su + 4] == 0xBE && d[su + 5] == 0xEF;
}

bool ReadUdfTree(const ImageBlocks& image, ImageIndexBuilder& builder, std::size_t maxEntries,
                 bool& tooMany, std::string& why, std::uint64_t deferAbove) {
    tooMany = false;
    TreeReader reader(image, builder, maxEntries, deferAbove);
    return reader.Read(tooMany, why);
}

bool ReadUdfFile(const ImageBlocks& image, const std::string& path,
                 const std::function<bool(const char*, std::size_t)>& sink, std::string& error) {
    error.clear();
    auto volume = OpenVolume(image, false, error);
    if (!volume)
        return false;
    Input& in = *volume->input;
    in.Begin(false);
    const UdfLibrary& lib = *volume->lib;
    FilePtr file(lib.file_open(volume->udf.get(), ("/" + path).c_str()), FileCloser{&lib});
    if (!file) {
        error = "The file cannot be found in the disc image.";
        return false;
    }
    in.budget = 0xFFFFFFFFu; // the data itself may be as large as the image
    const std::int64_t size = lib.file_size(file.get());
    std::vector<char> buffer(std::size_t{128} << 10);
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t got = lib.file_read(file.get(), buffer.data(), buffer.size());
        if (got <= 0) {
            error = in.lastErrno ? std::strerror(in.lastErrno)
                                 : "The disc image ends before the end of this file.";
            return false;
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(got)))
            return false;
        done += got;
    }
    return true;
}
