#include "image/DiscImage.h"

#include "image/ArchiveLibrary.h"
#include "image/ImageBlocks.h"
#include "image/IsoTree.h"
#include "image/UdfLibrary.h"
#include "image/UdfReader.h"
#include "image/Zisofs.h"
#include "system/DisplayText.h"
#include "system/FileDescriptor.h"
#include "system/OpenedFile.h"
#include "system/ReadAt.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The image reader gives Joliet names (UTF-16 on the disc) in the character set of the calling
// thread's locale. While the reader works, this thread's character set is UTF-8, whatever the
// process's locale is at that moment (the image may be read before the toolkit sets it), so
// that names always come out as the window shows them; Rock Ridge names keep their bytes.
class Utf8Names {
public:
    Utf8Names() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (utf8_)
            previous_ = uselocale(utf8_);
    }
    ~Utf8Names() {
        if (utf8_) {
            uselocale(previous_);
            freelocale(utf8_);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

constexpr off_t kSignatureOffset = 0x8001;
constexpr std::size_t kSectorBytes = 2048;
// Files larger than this are split into several extents on the disc.
constexpr std::uint64_t kLargestSingleExtent = 0xFFFFF800u;
// Pieces of 128 KiB read a large file faster than 1 MiB pieces did (measured by bench_image):
// the buffer stays in the processor's cache between the read and the write.
constexpr std::size_t kReadPiece = std::size_t{128} << 10;
constexpr const char* kMissingData = "the image does not hold all of the file's data";

std::string ImageError(const std::filesystem::path& file, const std::string& what) {
    return "The disc image \"" + DisplayText(file.native()) + "\" cannot be used: " + what + ".";
}

std::string TooManyEntries(const std::filesystem::path& file) {
    return ImageError(file,
                      "it holds more than " + std::to_string(DiscImage::kMaxEntries) + " entries");
}

bool SignatureAt(const ImageBlocks& blocks) {
    char id[5];
    return blocks.ReadExactly(id, sizeof id, kSignatureOffset) && std::memcmp(id, "CD001", 5) == 0;
}

// Whether the data at `offset` is the start of a zisofs-compressed file of `size` bytes.
bool IsZisofsAt(const ImageBlocks& blocks, std::uint64_t offset, std::uint64_t size) {
    char head[16];
    return blocks.ReadExactly(head, sizeof head, offset) &&
           IsZisofsHeader(std::string_view(head, sizeof head), size);
}

struct ArchiveCloser {
    const ArchiveLibrary* lib = nullptr;
    void operator()(archive* a) const { lib->read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The reader's input: the image's blocks read from the reader's own position, so that readers
// share the image's descriptor and blocks and skipping over file data costs no system call.
struct ReaderInput {
    const ArchiveLibrary* lib = nullptr;
    const ImageBlocks* blocks = nullptr;
    std::uint64_t size = 0; // of the image file
    std::uint64_t position = 0;
    std::vector<char> buffer = std::vector<char>(std::size_t{64} << 10);
};

la_ssize_t ReadInput(archive* a, void* data, const void** block) {
    auto* in = static_cast<ReaderInput*>(data);
    for (;;) {
        const ssize_t n = in->blocks->Read(in->buffer.data(), in->buffer.size(), in->position);
        if (n < 0) {
            in->lib->set_error(a, errno, "Error reading the image: %s", std::strerror(errno));
            return -1;
        }
        in->position += static_cast<std::uint64_t>(n);
        *block = in->buffer.data();
        return n;
    }
}

// Moves the position, never past the end of the image (the reader reads what remains).
la_int64_t SkipInput(archive*, void* data, la_int64_t request) {
    auto* in = static_cast<ReaderInput*>(data);
    if (request <= 0 || in->position >= in->size)
        return 0;
    const std::uint64_t skip =
        std::min(static_cast<std::uint64_t>(request), in->size - in->position);
    in->position += skip;
    return static_cast<la_int64_t>(skip);
}

// Sets the position, as lseek would; the reader goes back for the data of a file whose folder
// comes after it in the image.
la_int64_t SeekInput(archive* a, void* data, la_int64_t offset, int whence) {
    auto* in = static_cast<ReaderInput*>(data);
    const auto base = static_cast<la_int64_t>(whence == SEEK_SET   ? 0
                                              : whence == SEEK_CUR ? in->position
                                                                   : in->size);
    if (offset > std::numeric_limits<la_int64_t>::max() - base || base + offset < 0) {
        in->lib->set_error(a, EINVAL, "Error seeking in the image");
        return ARCHIVE_FATAL;
    }
    in->position = static_cast<std::uint64_t>(base + offset);
    return base + offset;
}

// An image reader with its input and the library's functions; the input outlives the reader.
struct Reader {
    const ArchiveLibrary* lib = nullptr;
    ReaderInput input;
    ArchivePtr archive;
};

// A reader of the image's ISO 9660 format only: no decompression of the image as a whole, so
// that the reader's position in its input is the position in the image file.
// Null with `error` a phrase of damage, or with `missing` set when the library cannot be loaded
// (`error` then says why).
std::unique_ptr<Reader> OpenReader(const ImageBlocks& blocks, std::string& error, bool& missing) {
    const std::uint64_t size = blocks.FileSize();
    missing = false;
    const ArchiveLibrary* lib = LoadArchiveLibrary(error);
    if (!lib) {
        missing = true;
        return nullptr;
    }
    auto reader = std::make_unique<Reader>();
    reader->lib = lib;
    reader->input.lib = lib;
    reader->input.blocks = &blocks;
    reader->input.size = size;
    reader->archive = ArchivePtr(lib->read_new(), ArchiveCloser{lib});
    archive* a = reader->archive.get();
    if (!a) {
        error = "out of memory";
        return nullptr;
    }
    lib->read_support_format_iso9660(a);
    lib->read_set_read_callback(a, ReadInput);
    lib->read_set_skip_callback(a, SkipInput);
    lib->read_set_seek_callback(a, SeekInput);
    lib->read_set_callback_data(a, &reader->input);
    if (lib->read_open1(a) != ARCHIVE_OK) {
        const char* why = lib->error_string(a);
        error = why ? why : "it cannot be opened";
        return nullptr;
    }
    return reader;
}

// The path as the index keeps it: no leading "./" or '/', no trailing '/'.
std::string_view CleanPath(const char* path) {
    std::string_view p = path ? path : "";
    while (p.starts_with("./"))
        p.remove_prefix(2);
    while (!p.empty() && p.front() == '/')
        p.remove_prefix(1);
    while (!p.empty() && p.back() == '/')
        p.remove_suffix(1);
    return p;
}

// Feeds the image file's identity (device, inode, size, modification and change times: any
// write to the file, or another file in its place, changes it), the volume descriptors and the
// directory tree into a SHA-256 and returns its first 32 hexadecimal digits. Two images of the
// same layout with other bytes so never share an id, nor does an image before and after a change.
std::string ComputeContentId(const ImageBlocks& blocks, const ImageIndex& index) {
    const int fd = blocks.Descriptor();
    const std::uint64_t fileSize = blocks.FileSize();
    GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
    auto feed = [&](const void* p, std::size_t n) {
        g_checksum_update(sum, static_cast<const guchar*>(p), static_cast<gssize>(n));
    };
    feed(&fileSize, sizeof fileSize);
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        const std::int64_t identity[] = {static_cast<std::int64_t>(st.st_dev),
                                         static_cast<std::int64_t>(st.st_ino),
                                         static_cast<std::int64_t>(st.st_size),
                                         st.st_mtim.tv_sec,
                                         st.st_mtim.tv_nsec,
                                         st.st_ctim.tv_sec,
                                         st.st_ctim.tv_nsec};
        feed(identity, sizeof identity);
    }
    std::vector<char> block(kSectorBytes);
    for (int i = 0; i < 32; ++i) {
        if (!blocks.ReadExactly(block.data(), block.size(), 16 * kSectorBytes + i * kSectorBytes))
            break;
        feed(block.data(), block.size());
        if (static_cast<unsigned char>(block[0]) == 255) // volume descriptor set terminator
            break;
    }
    for (std::uint32_t id = 0; id < index.Size(); ++id) {
        const ImageEntry& e = index.At(id);
        const std::int64_t fields[] = {static_cast<std::int64_t>(e.dataOffset),
                                       static_cast<std::int64_t>(e.size),
                                       e.mtime,
                                       e.parent,
                                       static_cast<std::int64_t>(e.kind),
                                       e.mode};
        feed(fields, sizeof fields);
        const std::string_view name = index.Name(id);
        feed(name.data(), name.size());
        const std::string_view target = index.LinkTarget(id);
        feed(target.data(), target.size());
    }
    std::string id = g_checksum_get_string(sum);
    g_checksum_free(sum);
    return id.substr(0, 32);
}

} // namespace

bool HasIsoSignature(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool yes = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     SignatureAt(ImageBlocks(fd, static_cast<std::uint64_t>(st.st_size)));
    close(fd);
    return yes;
}

DiscImage::~DiscImage() {
    if (fd_ >= 0)
        close(fd_);
}

std::unique_ptr<DiscImage> DiscImage::Open(const std::filesystem::path& file, std::string& error,
                                           IsoIndexing indexing, bool* notAnImage, int at) {
    const Utf8Names names;
    std::unique_ptr<DiscImage> image(new DiscImage);
    image->file_ = file;
    if (notAnImage)
        *notAnImage = true; // until a signature is found
    // The path is looked up once, without opening what it names: a FIFO or a device is never
    // opened, and the file's type and size come with the look-up.
    FileDescriptor looked;
    if (at < 0) {
        looked.reset(open(file.c_str(), O_PATH | O_CLOEXEC));
        at = looked.get();
    }
    struct stat st {};
    if (at < 0 || !AttributesOfOpened(at, st)) {
        error = ImageError(file, std::strerror(errno));
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        error = ImageError(file, "it is not a file");
        return nullptr;
    }
    image->fd_ = ReopenForReading(at, file.c_str());
    if (image->fd_ < 0 || !AttributesOfOpened(image->fd_, st)) {
        error = ImageError(file, std::strerror(errno));
        return nullptr;
    }
    image->device_ = static_cast<std::uint64_t>(st.st_dev);
    image->inode_ = static_cast<std::uint64_t>(st.st_ino);
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    image->fileSize_ = fileSize;
    image->sizeSeen_ = fileSize;
    image->blocks_ = std::make_unique<ImageBlocks>(image->fd_, fileSize);
    const ImageBlocks& blocks = *image->blocks_;
    // Both signatures lie past the first 32 KiB: a smaller file (a disc's .ini) is not read.
    const bool room = fileSize >= kSignatureOffset + 5;
    const bool iso = room && SignatureAt(blocks);
    const bool udf = room && HasUdfVolume(blocks);
    if (!iso && !udf) {
        error = ImageError(file, "it is not an ISO 9660 or UDF disc image");
        return nullptr;
    }
    if (notAnImage)
        *notAnImage = false;
    // The richer names win: UDF's over an ISO 9660 part that has only 8.3 names, Rock Ridge or
    // Joliet names over UDF's (they read as every other image does).
    if (udf && (!iso || !IsoHasLongNames(blocks))) {
        image->udf_ = true;
        if (!image->OpenUdf(error))
            return nullptr;
        return image;
    }

    // The directory records are read straight from the image; what that reader leaves to the
    // library (unusual layouts, damage the library names) is indexed by the library's walk, so
    // that most images never load the library. Large folders are left unread here, and read
    // with the whole tree when first needed.
    if (indexing == IsoIndexing::Direct) {
        const IsoTreeRead read =
            ReadIsoTree(blocks, image->index_, kMaxEntries, kUnreadFolderBytes);
        if (read == IsoTreeRead::TooMany) {
            error = TooManyEntries(file);
            return nullptr;
        }
        if (read == IsoTreeRead::Done) {
            image->direct_ = true;
            image->LeaveUnreadToWhole();
            return image;
        }
    }
    std::string why;
    bool missing = false;
    const auto reader = OpenReader(blocks, why, missing);
    if (!reader) {
        error = ImageError(file, missing ? why : "it is damaged (" + why + ")");
        return nullptr;
    }
    if (!image->IndexWithReader(*reader->lib, reader->archive.get(), image->index_, error))
        return nullptr;
    return image;
}

void DiscImage::LeaveUnreadToWhole() {
    for (std::uint32_t id = 0; id < index_.Size(); ++id)
        if (index_.At(id).unread) {
            index_.SetWhole([this]() -> const ImageIndex& { return WholeIndex(); });
            return;
        }
}

const ImageIndex& DiscImage::WholeIndex() const {
    std::call_once(wholeOnce_, [this] { ReadWholeTree(); });
    return whole_;
}

const std::string& DiscImage::TreeError() const {
    if (index_.Partial())
        WholeIndex();
    return wholeError_;
}

void DiscImage::ReadWholeTree() const {
    // The same reading as at the opening, with no folder left out; then laid out again so that
    // the ids given out from the first part stay as they are.
    const Utf8Names names;
    ImageIndex whole;
    std::string error;
    if (udf_) {
        bool tooMany = false;
        std::string why;
        // The files of the folders read at the opening are taken from there.
        if (ReadUdfTree(*blocks_, whole, kMaxEntries, tooMany, why, UINT64_MAX, &index_)) {
            if (ImageIndex::Extend(index_, whole, &why)) {
                whole_ = std::move(whole);
                return;
            }
            why = "its folders read differently the second time: " + why;
        }
        wholeError_ =
            tooMany ? TooManyEntries(file_) : ImageError(file_, "it is damaged (" + why + ")");
        whole_ = ImageIndex::WithoutUnread(index_);
        return;
    }
    IsoTreeRead read = ReadIsoTree(*blocks_, whole, kMaxEntries);
    if (read == IsoTreeRead::TooMany) {
        error = TooManyEntries(file_);
    } else if (read == IsoTreeRead::Unusual) {
        std::string why;
        bool missing = false;
        const auto reader = OpenReader(*blocks_, why, missing);
        if (!reader)
            error = ImageError(file_, missing ? why : "it is damaged (" + why + ")");
        else if (IndexWithReader(*reader->lib, reader->archive.get(), whole, error))
            read = IsoTreeRead::Done;
    }
    if (read == IsoTreeRead::Done) {
        std::string why;
        if (ImageIndex::Extend(index_, whole, &why)) {
            whole_ = std::move(whole);
            return;
        }
        error = ImageError(
            file_, "it is damaged (its folders read differently the second time: " + why + ")");
    }
    wholeError_ = error;
    whole_ = ImageIndex::WithoutUnread(index_);
}

bool DiscImage::IndexWithReader(const ArchiveLibrary& lib, archive* a, ImageIndex& index,
                                std::string& error) const {
    const std::filesystem::path& file = file_;
    const std::uint64_t fileSize = fileSize_;
    ImageIndexBuilder builder;
    std::size_t entries = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = lib.read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK) {
            // Warnings too: the reader warns of data past the end of the volume and of data it
            // cannot reach, and leaves such an entry out.
            const char* msg = lib.error_string(a);
            error = ImageError(file, std::string("it is damaged (") +
                                         (msg ? msg : "unreadable directory") + ")");
            return false;
        }
        if (++entries > kMaxEntries) {
            error = TooManyEntries(file);
            return false;
        }
        const std::string_view path = CleanPath(lib.entry_pathname(entry));
        ImageEntry e;
        e.mtime = lib.entry_mtime(entry);
        e.mode = static_cast<std::uint16_t>(lib.entry_perm(entry) & 07777);
        std::string_view target;
        if (const char* hardlink = lib.entry_hardlink(entry)) {
            // The same data under a second name: the reader gives it once, for the first name.
            const ImageEntry* first = builder.Get(CleanPath(hardlink));
            if (!first || first->kind != ImageEntryKind::File)
                continue;
            e.kind = ImageEntryKind::File;
            e.size = first->size;
            e.dataOffset = first->dataOffset;
            e.data = first->data;
        } else {
            switch (lib.entry_filetype(entry)) {
            case AE_IFDIR:
                e.kind = ImageEntryKind::Folder;
                break;
            case AE_IFLNK:
                e.kind = ImageEntryKind::Link;
                target = lib.entry_symlink(entry) ? lib.entry_symlink(entry) : "";
                break;
            case AE_IFREG: {
                e.kind = ImageEntryKind::File;
                const la_int64_t size = lib.entry_size(entry);
                e.size = size > 0 ? static_cast<std::uint64_t>(size) : 0;
                // Having read the header, the reader stands at the first byte of its data.
                const la_int64_t at = lib.filter_bytes(a, 0);
                e.dataOffset = at > 0 ? static_cast<std::uint64_t>(at) : 0;
                e.data = e.size > kLargestSingleExtent ? ImageData::Sequential : ImageData::InPlace;
                if (e.size > 0 && e.data == ImageData::InPlace &&
                    (e.dataOffset > fileSize || e.size > fileSize - e.dataOffset) &&
                    IsZisofsAt(*blocks_, e.dataOffset, e.size))
                    e.data = ImageData::Zisofs; // it takes less room than its size
                if (e.size > 0 && e.data == ImageData::InPlace &&
                    (e.dataOffset > fileSize || e.size > fileSize - e.dataOffset)) {
                    error = ImageError(file, "the data of \"" + DisplayText(path) +
                                                 "\" lies past the end of the image, which is "
                                                 "incomplete");
                    return false;
                }
                break;
            }
            default:
                continue; // devices and pipes have no place on a disc
            }
        }
        builder.Add(path, e, target);
    }
    index = builder.Finish();
    return true;
}

bool DiscImage::OpenUdf(std::string& error) {
    bool tooMany = false;
    std::string why;
    if (!LoadUdfLibrary(why)) {
        error = ImageError(file_, why);
        return false;
    }
    if (!ReadUdfTree(*blocks_, index_, kMaxEntries, tooMany, why, kUnreadFolderBytes)) {
        error = tooMany ? TooManyEntries(file_) : ImageError(file_, "it is damaged (" + why + ")");
        return false;
    }
    direct_ = true;
    LeaveUnreadToWhole();
    return true;
}

const std::string& DiscImage::ContentId() const {
    std::call_once(contentIdOnce_, [this] {
        contentId_ = ComputeContentId(*blocks_, index_.Partial() ? WholeIndex() : index_);
    });
    return contentId_;
}

bool DiscImage::ReadFile(std::uint32_t id, const Sink& sink, std::string& error) const {
    error.clear();
    const ImageEntry& e = index_.At(id);
    if (e.kind != ImageEntryKind::File) {
        error = "It is not a file.";
        return false;
    }
    // Every byte handed on is counted: a file that comes out shorter or longer than its entry
    // says is never taken for whole.
    std::uint64_t produced = 0;
    bool sinkStopped = false;
    const Sink counted = [&](const char* data, std::size_t size) {
        produced += size;
        if (produced > e.size) {
            error = "the image gives more data for the file than its size";
            return false;
        }
        if (!sink(data, size)) {
            sinkStopped = true;
            return false;
        }
        return true;
    };
    bool ok = false;
    bool compressed = e.data == ImageData::Zisofs;
    // The image may have lost its end since it was opened (CheckSize tells): blocks kept from
    // before are no proof that it still holds the data.
    const std::uint64_t sizeSeen = sizeSeen_.load(std::memory_order_relaxed);
    const bool shrunk = (e.data == ImageData::InPlace || compressed) && e.size > 0 &&
                        sizeSeen < fileSize_ && e.dataOffset + (compressed ? 1 : e.size) > sizeSeen;
    if (shrunk)
        error = "the image ends before the end of the file";
    else if (e.data == ImageData::Missing)
        error = KnownDamage(id);
    else if (e.data == ImageData::InPlace)
        // An image indexed by the library does not say which files are compressed: the first
        // block of the data does.
        ok = ReadInPlace(e, counted, compressed, error);
    if (compressed && !shrunk)
        // Expanded here rather than by the image reader, which drops the blocks of zeros at the
        // end of a file and then ends the file early.
        ok = ReadZisofs(*blocks_, e.dataOffset, e.size, counted, error);
    else if (e.data == ImageData::Sequential)
        ok = ReadThroughReader(id, counted, error);
    if (!ok) {
        if (sinkStopped)
            error.clear();
        else if (error.empty())
            error = "the image's data for the file cannot be read";
        return false;
    }
    if (produced != e.size) {
        error = "the image gives " + std::to_string(produced) + " of the file's " +
                std::to_string(e.size) + " bytes";
        return false;
    }
    return true;
}

void DiscImage::ReadAlong(std::uint32_t folder, std::uint32_t file) const {
    constexpr std::uint64_t kBlock = ImageBlocks::kBlockBytes;
    const ImageEntry& f = index_.At(file);
    const ImageEntry& d = index_.At(folder);
    const auto inPlace = [](const ImageEntry& e) {
        return e.kind == ImageEntryKind::File && e.size > 0 &&
               (e.data == ImageData::InPlace || e.data == ImageData::Zisofs);
    };
    if (!inPlace(f) || d.kind != ImageEntryKind::Folder || d.unread || f.dataOffset >= fileSize_)
        return;
    // The blocks from `from` through the one with the file's last byte, as many as are read at
    // once at most.
    const std::uint64_t fileFirst = f.dataOffset / kBlock;
    const std::uint64_t fileLast =
        (std::min(fileSize_, f.dataOffset + std::min(f.size, fileSize_ - f.dataOffset)) - 1) /
        kBlock;
    const std::uint64_t blocks = ImageBlocks::kKeepAtOnce / kBlock;
    const std::uint64_t window = fileLast + 1 >= blocks ? fileLast + 1 - blocks : 0;
    std::uint64_t from = fileFirst;
    const ImageChildren children = index_.Children(folder);
    for (std::uint32_t c = children.first; c < children.first + children.count; ++c) {
        const ImageEntry& e = index_.At(c);
        if (!inPlace(e) || e.dataOffset >= f.dataOffset)
            continue;
        const std::uint64_t first = e.dataOffset / kBlock;
        const std::uint64_t last =
            (e.dataOffset + std::min(e.size, f.dataOffset - e.dataOffset) - 1) / kBlock;
        if (last >= window)
            from = std::min(from, std::max(first, window));
    }
    if (from == fileFirst)
        return;
    std::string error; // a read that fails here fails again, with its reason, when it is read
    blocks_->ReadAndKeep(from * kBlock, (fileLast + 1 - from) * kBlock, error);
}

void DiscImage::ReadAhead(const std::vector<std::uint32_t>& files, std::uint64_t maxBytes) const {
    constexpr std::uint64_t kBlock = ImageBlocks::kBlockBytes;
    // The stretches of the files' data, in whole blocks [first, end), in the order they lie.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> stretches;
    for (const std::uint32_t id : files) {
        const ImageEntry& e = index_.At(id);
        if (e.kind != ImageEntryKind::File || e.size == 0 || e.dataOffset >= fileSize_ ||
            (e.data != ImageData::InPlace && e.data != ImageData::Zisofs))
            continue;
        const std::uint64_t end =
            e.dataOffset + std::min({e.size, maxBytes, fileSize_ - e.dataOffset});
        stretches.emplace_back(e.dataOffset / kBlock, (end + kBlock - 1) / kBlock);
    }
    std::sort(stretches.begin(), stretches.end());
    std::uint64_t budget = ImageBlocks::kKeepAtOnce / kBlock;
    std::vector<char> buffer;
    std::string error;
    for (std::size_t i = 0; i < stretches.size();) {
        auto [first, end] = stretches[i];
        for (++i; i < stretches.size() && stretches[i].first <= end; ++i)
            end = std::max(end, stretches[i].second);
        const std::uint64_t fresh = blocks_->Unkept(first, end);
        if (fresh == 0)
            continue;
        if (fresh <= budget) {
            budget -= fresh;
            constexpr std::uint64_t kAtOnce = ImageBlocks::kKeepAtOnce / kBlock;
            for (std::uint64_t b = first; b < end; b += kAtOnce)
                (void)blocks_->ReadAndKeep(b * kBlock, std::min(kAtOnce, end - b) * kBlock, error);
            continue;
        }
        // Beyond what is kept: into the system's cache, which a mount with a cache holds.
        buffer.resize(ImageBlocks::kPieceBytes);
        for (std::uint64_t at = first * kBlock; at < std::min(end * kBlock, fileSize_);) {
            const std::size_t ask = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), std::min(end * kBlock, fileSize_) - at));
            if (ReadFullyAt(fd_, buffer.data(), ask, at) <= 0)
                break;
            at += ask;
        }
    }
}

ssize_t DiscImage::ReadData(void* buffer, std::size_t size, std::uint64_t offset) const {
    return blocks_->ReadThrough(buffer, size, offset);
}

void DiscImage::CheckSize() const {
    struct stat st {};
    if (fstat(fd_, &st) == 0)
        sizeSeen_.store(static_cast<std::uint64_t>(st.st_size), std::memory_order_relaxed);
}

bool DiscImage::ReadInPlace(const ImageEntry& e, const Sink& sink, bool& compressed,
                            std::string& error) const {
    bool first = true;
    const bool read = blocks_->Stream(
        e.dataOffset, e.size,
        [&](const char* data, std::size_t size) {
            if (first && IsZisofsHeader(std::string_view(data, size), e.size)) {
                compressed = true; // expanded by the caller
                return false;
            }
            first = false;
            return sink(data, size);
        },
        error);
    return read && !compressed;
}

std::string DiscImage::KnownDamage(std::uint32_t id) const {
    const ImageEntry& e = index_.At(id);
    return e.kind == ImageEntryKind::File && e.data == ImageData::Missing ? kMissingData : "";
}

bool DiscImage::LiesInPlace(std::uint32_t id, int& err) const {
    err = 0;
    const ImageEntry& e = index_.At(id);
    if (e.kind != ImageEntryKind::File || e.data != ImageData::InPlace)
        return false;
    if (direct_ || e.size == 0)
        return true;
    char head[16];
    const ssize_t got = blocks_->Read(head, sizeof head, e.dataOffset);
    if (got < 0) {
        err = errno;
        return false;
    }
    return !IsZisofsHeader(std::string_view(head, static_cast<std::size_t>(got)), e.size);
}

bool DiscImage::ReadThroughReader(std::uint32_t id, const Sink& sink, std::string& error) const {
    const Utf8Names names;
    const std::string wanted = index_.PathOf(id);
    if (udf_)
        return ReadUdfFile(*blocks_, wanted, sink, error);
    bool missing = false;
    const auto reader = OpenReader(*blocks_, error, missing);
    if (!reader)
        return false;
    const ArchiveLibrary& lib = *reader->lib;
    archive* a = reader->archive.get();
    archive_entry* entry = nullptr;
    for (;;) {
        int r = lib.read_next_header(a, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r < ARCHIVE_WARN) {
            const char* msg = lib.error_string(a);
            error = msg ? msg : "The disc image cannot be read.";
            return false;
        }
        if (r != ARCHIVE_OK || lib.entry_hardlink(entry) ||
            CleanPath(lib.entry_pathname(entry)) != wanted)
            continue;
        // The reader leaves blocks of zeros out and says where the next data lies.
        std::uint64_t position = 0;
        const std::vector<char> zeros(kReadPiece, '\0');
        const auto fillTo = [&](std::uint64_t to) {
            while (position < to) {
                const auto n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, to - position));
                if (!sink(zeros.data(), n))
                    return false;
                position += n;
            }
            return true;
        };
        const std::uint64_t size = index_.At(id).size;
        for (;;) {
            const void* data = nullptr;
            std::size_t length = 0;
            la_int64_t offset = 0;
            r = lib.read_data_block(a, &data, &length, &offset);
            if (r == ARCHIVE_EOF)
                return true;
            if (r != ARCHIVE_OK) {
                const char* msg = lib.error_string(a);
                error = msg ? msg : "The disc image cannot be read.";
                return false;
            }
            if (offset < 0 || static_cast<std::uint64_t>(offset) < position ||
                static_cast<std::uint64_t>(offset) > size) {
                error = "the image reader gives the file's data out of order";
                return false;
            }
            if (!fillTo(static_cast<std::uint64_t>(offset)))
                return false;
            if (length > 0 && !sink(static_cast<const char*>(data), length))
                return false;
            position += length;
        }
    }
    error = "The file cannot be found in the disc image.";
    return false;
}
