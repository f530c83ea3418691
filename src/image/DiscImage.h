#pragma once

// The folder image/ holds disc images read in place: the image index, the image reader, the
// cache of extracted files and the copy source out of an image.

#include "image/ImageIndex.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct archive;
struct ArchiveLibrary;
class ImageBlocks;

// A disc image (ISO 9660, with Rock Ridge or Joliet names when it has them; UDF, alone or
// beside an ISO 9660 part that has only 8.3 names) opened for reading without mounting it. The
// directory tree is read into an ImageIndex (straight from the directory records, or through the
// image library for layouts that reader leaves to it); file data is read only when asked for.
// When the image opens, the directory records of large folders (ISO 9660 and UDF alike) are left
// unread, so that opening does not wait for folders of many thousand files: the whole tree is
// read when first needed. Every read goes through the image's blocks (ImageBlocks): aligned,
// and nothing read twice while it is kept.
class DiscImage {
public:
    // How the tree of an ISO 9660 image is indexed: straight from its directory records (and
    // through the image library where that reader leaves an image to it), or through the
    // library alone (to compare the two).
    enum class IsoIndexing { Direct, Library };
    // Opens and indexes the image. On failure returns nullptr and sets error to one sentence
    // that names the image and what is wrong with it.
    // `notAnImage`, when given, tells a file in which no signature was found: it has neither, or
    // it cannot be opened or read there (it is read no further). `at`, when given, is `file`
    // opened with O_PATH by the caller (it stays the caller's): the path is not looked up again.
    static std::unique_ptr<DiscImage> Open(const std::filesystem::path& file, std::string& error,
                                           IsoIndexing indexing = IsoIndexing::Direct,
                                           bool* notAnImage = nullptr, int at = -1);
    ~DiscImage();
    DiscImage(const DiscImage&) = delete;
    DiscImage& operator=(const DiscImage&) = delete;

    const std::filesystem::path& File() const { return file_; }
    // The index; it reads the whole tree when a folder left unread is first looked into (from
    // any thread).
    const ImageIndex& Index() const { return index_; }
    // When the folders left unread at the opening could not be read (the image is damaged
    // there), the sentence for the user, and those folders read as empty; empty otherwise.
    // Reads the whole tree first when it has not been read.
    const std::string& TreeError() const;
    // A text that names the image by its content (its volume descriptors and directory tree).
    // Worked out when first asked for (only files handed to other programs need it), so that
    // opening the image does not wait for it.
    const std::string& ContentId() const;

    // Hands the bytes of file entry `id` to `sink` in order, in pieces. Returns false and sets
    // error (the system's or the reader's reason) when the data cannot be read, or when sink
    // returns false (error then stays empty).
    using Sink = std::function<bool(const char* data, std::size_t size)>;
    bool ReadFile(std::uint32_t id, const Sink& sink, std::string& error) const;

    // Before file entry `file` is read, when data of the files of folder `folder` (its own
    // files) lies shortly before the file's data: reads the stretch from the first of those
    // through the end of the file's data in one request, and keeps its blocks, so that those
    // files are then read from memory, with no seek back to them. At most
    // ImageBlocks::kKeepAtOnce bytes: 256 KiB stream off a 24x CD in about 70 ms, less than
    // the one seek back they spare (about 100 ms), even when most of the stretch goes unused.
    // Nothing for a folder left unread at the opening, nor when nothing of it lies there.
    void ReadAlong(std::uint32_t folder, std::uint32_t file) const;

    // Reads the data of file entries `files` (at most maxBytes of each) ahead of their next
    // reads, in the order it lies in the image: the blocks of files that lie side by side in one
    // read each stretch, through the image's blocks, which keep them (ImageBlocks::kKeepAtOnce
    // bytes of new blocks in all, so that the blocks kept for the folders stay); blocks kept
    // already are not read again. What lies beyond that is read into the system's cache only.
    // It may wait as long as the disc does; a read that fails is left to the file's next read.
    void ReadAhead(const std::vector<std::uint32_t>& files, std::uint64_t maxBytes) const;

    // The reason why file entry `id` cannot be read, when the index already knows it (the
    // image does not hold all of its data); empty otherwise.
    std::string KnownDamage(std::uint32_t id) const;

    // The open image file, for reading data that lies in place (ImageData::InPlace), and its
    // device and inode, as they were when it was opened.
    int Descriptor() const { return fd_; }
    std::uint64_t Device() const { return device_; }
    std::uint64_t Inode() const { return inode_; }

    // Copies the `size` bytes at `offset` of the image file into `buffer`, as pread does, for a
    // copy of a file's data in place: blocks kept in memory are not read again, and the blocks
    // a file shares with its neighbours are kept (ImageBlocks::ReadThrough).
    ssize_t ReadData(void* buffer, std::size_t size, std::uint64_t offset) const;

    // Asks the system once for the image file's size now, at the start of an operation that
    // hands files on (an extraction): from then on, ReadFile fails a file whose data lies past
    // that size, even where blocks kept from before still hold it. The reads themselves ask
    // nothing: data the image loses while it is read ends short, and the read fails.
    void CheckSize() const;

    // Whether the bytes of file entry `id` lie as they are at its dataOffset, so that a copy may
    // take them straight from the image: the index says so, or for an image indexed by the
    // library (which does not say which files are compressed) the first block of its data,
    // read through the image's blocks. False with err set when that block cannot be read.
    bool LiesInPlace(std::uint32_t id, int& err) const;

    // Most entries an image may hold; more would only fill the memory.
    static constexpr std::size_t kMaxEntries = 2'000'000;
    // Folders whose directory records take more than this are read only when first needed.
    static constexpr std::uint64_t kUnreadFolderBytes = 64 * 1024;

private:
    DiscImage() = default;
    bool ReadInPlace(const ImageEntry& e, const Sink& sink, bool& compressed,
                     std::string& error) const;
    bool ReadThroughReader(std::uint32_t id, const Sink& sink, std::string& error) const;
    // Indexes the image's UDF file system (UdfReader); false with the sentence for the user.
    bool OpenUdf(std::string& error);
    // Indexes the image's ISO 9660 tree with the image library's walk of every entry (for the
    // images the direct reader of IsoTree leaves to it); false with the sentence for the user.
    bool IndexWithReader(const ArchiveLibrary& lib, archive* reader, ImageIndex& index,
                         std::string& error) const;
    // Makes index_ a part of the tree when it has folders left unread.
    void LeaveUnreadToWhole();
    // The index of the whole tree with the ids of index_ (read once, when first needed).
    const ImageIndex& WholeIndex() const;
    void ReadWholeTree() const;

    std::filesystem::path file_;
    int fd_ = -1;
    // Every read of the image but the copy's straight out of it goes through these.
    std::unique_ptr<ImageBlocks> blocks_;
    ImageIndex index_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t device_ = 0, inode_ = 0;
    // The image file's size when it was last asked (CheckSize), at first its size at the
    // opening.
    mutable std::atomic<std::uint64_t> sizeSeen_{0};
    bool udf_ = false;    // the index is of the UDF file system
    bool direct_ = false; // read by the image layer's own readers, which know compressed files
    mutable std::once_flag wholeOnce_;
    mutable ImageIndex whole_;
    mutable std::string wholeError_;
    mutable std::once_flag contentIdOnce_;
    mutable std::string contentId_;
};

// Whether `file` is a regular file that carries an ISO 9660 volume descriptor ("CD001" at byte
// 0x8001), whatever its name.
bool HasIsoSignature(const std::filesystem::path& file);

// Whether `head`, the first bytes (16 or more) of a file's data in an image, is the start of
// zisofs-compressed data of a file of `size` bytes.
bool IsZisofsHeader(std::string_view head, std::uint64_t size);
