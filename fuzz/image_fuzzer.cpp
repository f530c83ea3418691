// libFuzzer target for the disc image reader and its index: any bytes as an image either open or
// are refused with a sentence; the index's lookups (which read the folders left unread at the
// opening), the content id and a few reads of files must not crash, hang or leak, a read that
// succeeds gives exactly the entry's size, and a part of the tree read first fits the whole
// (ISO 9660 and UDF alike).
#include "image/DiscImage.h"
#include "image/ImageBlocks.h"
#include "image/IsoTree.h"
#include "image/UdfReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// Reads of one file stop after this much: a hostile entry may claim gigabytes of zeros.
constexpr std::uint64_t kReadCap = std::uint64_t{1} << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The bytes as a file the reader opens by its path, like an image on the disc.
    static const int fd = memfd_create("image", MFD_CLOEXEC);
    Check(fd >= 0);
    Check(ftruncate(fd, 0) == 0);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        Check(n > 0);
        done += static_cast<std::size_t>(n);
    }
    // The tree read straight with every folder of more than one block left unread is a part of
    // the whole tree read straight, which is laid out after it with the part's ids.
    {
        ImageIndex part, whole;
        if (ReadIsoTree(fd, size, part, DiscImage::kMaxEntries, 2048) == IsoTreeRead::Done &&
            ReadIsoTree(fd, size, whole, DiscImage::kMaxEntries) == IsoTreeRead::Done)
            Check(ImageIndex::Extend(part, whole));
    }
    // The same for the UDF file system read straight.
    {
        const ImageBlocks blocks(fd, size);
        ImageIndex part, whole;
        bool tooMany = false;
        std::string why;
        if (HasUdfVolume(blocks) &&
            ReadUdfTree(blocks, part, DiscImage::kMaxEntries, tooMany, why, 2048) &&
            ReadUdfTree(blocks, whole, DiscImage::kMaxEntries, tooMany, why)) {
            Check(ImageIndex::Extend(part, whole));
            // The whole tree again, its files of the part's folders taken from the part.
            ImageIndex fromPart;
            Check(ReadUdfTree(blocks, fromPart, DiscImage::kMaxEntries, tooMany, why, UINT64_MAX,
                              &part));
            Check(ImageIndex::Extend(part, fromPart));
        }
    }
    std::string error;
    const auto image = DiscImage::Open("/proc/self/fd/" + std::to_string(fd), error);
    if (!image) {
        Check(!error.empty());
        return 0;
    }
    const ImageIndex& index = image->Index();
    Check(index.Size() >= 1);
    Check(index.At(ImageIndex::kRoot).kind == ImageEntryKind::Folder);
    Check(image->ContentId().size() == 32);

    static const char* const kPaths[] = {
        "QV_Resources.ini", "docs\\A.TXT", "a/../b/./c", "..\\..\\x", "link.txt", "/", ""};
    for (const char* p : kPaths) {
        if (const auto id = index.Find(p))
            Check(*id < index.Size());
        if (const auto id = index.FindExact(p))
            Check(*id < index.Size());
    }
    int reads = 0;
    for (std::uint32_t id = 0; id < index.Size() && id < 256; ++id) {
        const ImageEntry& e = index.At(id);
        Check(e.parent < index.Size());
        (void)index.PathOf(id);
        if (const auto to = index.Resolve(id))
            Check(*to < index.Size());
        if (e.kind == ImageEntryKind::Folder) {
            const ImageChildren c = index.Children(id);
            Check(c.first + std::uint64_t{c.count} <= index.Size());
            (void)index.ChildIgnoringCase(id, "readme.TXT");
        }
        if (e.kind != ImageEntryKind::File || reads >= 8)
            continue;
        ++reads;
        std::uint64_t got = 0;
        const bool whole = image->ReadFile(
            id,
            [&](const char*, std::size_t n) {
                got += n;
                return got < kReadCap;
            },
            error);
        if (whole)
            Check(got == e.size);
        Check(got <= e.size);
    }
    // The reads along with a file, ahead and for a copy read a bounded stretch, whatever the
    // entries claim.
    std::vector<std::uint32_t> files;
    for (std::uint32_t id = 0; id < index.Size() && files.size() < 16; ++id)
        if (index.At(id).kind == ImageEntryKind::File)
            files.push_back(id);
    for (const std::uint32_t id : files) {
        image->ReadAlong(index.At(id).parent, id);
        image->ReadAlong(ImageIndex::kRoot, id);
        const ImageEntry& e = index.At(id);
        std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(e.size, 1 << 16)), '\0');
        const ssize_t n = image->ReadData(bytes.data(), bytes.size(), e.dataOffset);
        Check(n <= static_cast<ssize_t>(bytes.size()));
    }
    image->ReadAhead(files, kReadCap);
    return 0;
}
