#include "image/ImageCopySource.h"

#include "launch/ProgramType.h"
#include "system/ReadAt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kHeadBytes = 16;

// The name the path ends with (a link's own name).
std::string LastName(std::string_view relative) {
    const std::size_t sep = relative.find_last_of("\\/");
    return std::string(sep == std::string_view::npos ? relative : relative.substr(sep + 1));
}

// Reads up to kHeadBytes of file entry `id` of the image; false with err set on a failure.
bool ReadImageHead(const DiscImage& image, std::uint32_t id, std::string& head, int& err) {
    std::string why;
    const bool whole = image.ReadFile(
        id,
        [&](const char* data, std::size_t size) {
            head.append(data, std::min(size, kHeadBytes - head.size()));
            return head.size() < kHeadBytes;
        },
        why);
    if (!whole && !why.empty()) {
        err = EIO;
        return false;
    }
    return true;
}

// Reads up to kHeadBytes from offset; the bytes read, nullopt with errno set on a failure.
std::optional<std::string> ReadHead(int fd, std::uint64_t offset, std::uint64_t size) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)), '\0');
    const ssize_t got = ReadFullyAt(fd, head.data(), head.size(), offset);
    if (got < 0)
        return std::nullopt;
    head.resize(static_cast<std::size_t>(got));
    return head;
}

// A sentence of the cache as a phrase for the copy's error window: "Cannot copy "x": <phrase>."
std::string AsPhrase(std::string sentence) {
    if (!sentence.empty() && sentence.back() == '.')
        sentence.pop_back();
    if (!sentence.empty() && sentence[0] >= 'A' && sentence[0] <= 'Z')
        sentence[0] = static_cast<char>(sentence[0] - 'A' + 'a');
    return sentence;
}

} // namespace

bool OpenImageCopySource(const DiscImage& image, std::string_view relative,
                         const ResourceCache& cache, CopySourceData& data, int& err) {
    const ImageIndex& index = image.Index();
    const auto id = index.FindExact(relative);
    if (!id) {
        err = ENOENT;
        return false;
    }
    const ImageEntry& e = index.At(*id);
    if (e.kind != ImageEntryKind::File) {
        err = EISDIR;
        return false;
    }
    // Nothing of a file in place is read here, and the image file is not asked about: whether
    // it is compressed comes from the index, and its first bytes (through the image's blocks)
    // only for a file with execute bits, which may be a program. Data the image has lost since
    // it was opened ends short when the copy reads it, and the copy fails.
    std::optional<std::string> head;
    if (e.data == ImageData::InPlace) {
        if (image.LiesInPlace(*id, err)) {
            head = std::string();
            if ((e.mode & 0111) != 0 && !ReadImageHead(image, *id, *head, err))
                return false;
        } else if (err != 0) {
            return false;
        }
    }
    int fd = -1;
    if (head) {
        fd = fcntl(image.Descriptor(), F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            err = errno;
            return false;
        }
        data.offset = e.dataOffset;
        data.device = image.Device();
        data.inode = image.Inode();
    } else {
        // Compressed or split data: the expanded file of the cache.
        std::string why;
        const auto path = ExtractFile(image, *id, cache, why);
        if (!path) {
            err = EIO;
            data.failure = AsPhrase(why);
            return false;
        }
        fd = open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0) {
            err = errno;
            if (fd >= 0)
                (void)close(fd);
            return false;
        }
        if (!S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != e.size) {
            (void)close(fd);
            err = EIO;
            return false;
        }
        head = (e.mode & 0111) != 0 ? ReadHead(fd, 0, e.size) : std::string();
        if (!head) {
            err = errno;
            (void)close(fd);
            return false;
        }
        data.offset = 0;
    }
    data.fd = fd;
    data.size = e.size;
    data.mtime = {static_cast<time_t>(e.mtime), 0};
    data.program = StartsAsProgram(LastName(relative), e.mode, *head);
    err = 0;
    return true;
}
