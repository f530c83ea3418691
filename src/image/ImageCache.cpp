#include "image/ImageCache.h"

#include "system/FileDescriptor.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

bool RemoveTree(int parent, const char* name);

// Removes everything inside the open folder `dir` without following links.
void EmptyFolder(int dir) {
    const int copy = dup(dir);
    if (copy < 0)
        return;
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
    closedir(d);
    for (const std::string& n : names)
        RemoveTree(dir, n.c_str());
}

bool RemoveTree(int parent, const char* name) {
    struct stat st {};
    if (fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        FileDescriptor dir(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.ok())
            EmptyFolder(dir.get());
        return unlinkat(parent, name, AT_REMOVEDIR) == 0;
    }
    return unlinkat(parent, name, 0) == 0;
}

// Bytes of the files below the open folder `dir`, links not followed.
std::uint64_t FolderBytes(int dir) {
    const int copy = dup(dir);
    if (copy < 0)
        return 0;
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return 0;
    }
    std::uint64_t total = 0;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            FileDescriptor sub(
                openat(dir, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.ok())
                total += FolderBytes(sub.get());
        } else {
            total += static_cast<std::uint64_t>(st.st_size);
        }
    }
    closedir(d);
    return total;
}

// Opens the folder `name` in `parent`, making it when missing; anything else of that name (a
// link, a file) is removed first, so that the cache never leads out of itself.
FileDescriptor OpenOrMakeFolder(int parent, const std::string& name, std::string& error) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST) {
            error = SystemReason();
            return FileDescriptor();
        }
        FileDescriptor dir(
            openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.ok())
            return dir;
        if (errno != ELOOP && errno != ENOTDIR) {
            error = SystemReason();
            return FileDescriptor();
        }
        RemoveTree(parent, name.c_str());
    }
    error = "The cache folder cannot be made.";
    return FileDescriptor();
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string TempName() {
    static std::atomic<unsigned> counter{0};
    return ".qv-part-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Writes file entry `id` as `name` into the open folder `dir`, unless a file of the right size
// is there already.
bool WriteCachedFile(int dir, const std::string& name, const DiscImage& image, std::uint32_t id,
                     std::string& error) {
    const ImageEntry& e = image.Index().At(id);
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == e.size)
            return true;
        if (S_ISDIR(st.st_mode))
            RemoveTree(dir, name.c_str());
    }
    std::string temp;
    FileDescriptor out;
    for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
        temp = TempName();
        out = FileDescriptor(
            openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.ok() && errno != EEXIST) {
            error = SystemReason();
            return false;
        }
    }
    if (!out.ok()) {
        error = "No temporary file can be made in the cache.";
        return false;
    }
    std::string writeError;
    const bool read = image.ReadFile(
        id,
        [&](const char* data, std::size_t size) {
            if (WriteAll(out.get(), data, size))
                return true;
            writeError = SystemReason();
            return false;
        },
        error);
    const timespec times[2] = {{e.mtime, 0}, {e.mtime, 0}};
    bool ok = read && futimens(out.get(), times) == 0 && fchmod(out.get(), 0444) == 0;
    if (!ok && error.empty())
        error = writeError.empty() ? SystemReason() : writeError;
    if (ok && out.Close() != 0) {
        error = SystemReason();
        ok = false;
    }
    if (ok && renameat(dir, temp.c_str(), dir, name.c_str()) != 0) {
        error = SystemReason();
        ok = false;
    }
    if (!ok)
        unlinkat(dir, temp.c_str(), 0);
    return ok;
}

// The open folder of the image in the cache, marked as just used, and the folders of its path
// down to `folder` (an entry of the image).
struct CachePlace {
    FileDescriptor root;
    FileDescriptor folder;
    std::filesystem::path path;
};

bool OpenPlace(const DiscImage& image, std::uint32_t folder, const ResourceCache& cache,
               CachePlace& place, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(cache.root, ec);
    place.root = FileDescriptor(open(cache.root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.root.ok()) {
        error = SystemReason();
        return false;
    }
    FileDescriptor at = OpenOrMakeFolder(place.root.get(), image.ContentId(), error);
    if (!at.ok())
        return false;
    futimens(at.get(), nullptr); // the image was used now
    place.path = cache.root / image.ContentId();
    std::vector<std::uint32_t> chain;
    for (std::uint32_t f = folder; f != ImageIndex::kRoot; f = image.Index().At(f).parent)
        chain.push_back(f);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const std::string name(image.Index().Name(*it));
        FileDescriptor next = OpenOrMakeFolder(at.get(), name, error);
        if (!next.ok())
            return false;
        at = std::move(next);
        place.path /= name;
    }
    place.folder = std::move(at);
    return true;
}

// Removes the least recently used images' folders, never `keep`, until the cache fits.
void Trim(int root, const std::string& keep, std::uint64_t limit) {
    struct Folder {
        timespec used;
        std::string name;
        std::uint64_t bytes;
    };
    std::vector<Folder> folders;
    std::uint64_t total = 0;
    const int copy = dup(root);
    if (copy < 0)
        return;
    DIR* d = fdopendir(copy);
    if (!d) {
        close(copy);
        return;
    }
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat st {};
        if (fstatat(root, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::uint64_t bytes = static_cast<std::uint64_t>(st.st_size);
        if (S_ISDIR(st.st_mode)) {
            FileDescriptor sub(
                openat(root, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            bytes = sub.ok() ? FolderBytes(sub.get()) : 0;
        }
        total += bytes;
        folders.push_back({st.st_mtim, e->d_name, bytes});
    }
    closedir(d);
    std::sort(folders.begin(), folders.end(), [](const Folder& a, const Folder& b) {
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                              : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const Folder& f : folders) {
        if (total <= limit)
            break;
        if (f.name == keep)
            continue;
        if (RemoveTree(root, f.name.c_str()))
            total -= f.bytes;
    }
}

std::optional<std::uint32_t> ResolvedFile(const ImageIndex& index, std::uint32_t id) {
    const auto to = index.Resolve(id);
    if (!to || index.At(*to).kind != ImageEntryKind::File)
        return std::nullopt;
    return to;
}

} // namespace

ResourceCache DefaultResourceCache() {
    ResourceCache cache;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') {
        cache.root = std::filesystem::path(xdg) / "qv-resources";
    } else {
        const char* home = std::getenv("HOME");
        cache.root = std::filesystem::path(home ? home : "/") / ".cache" / "qv-resources";
    }
    return cache;
}

std::optional<std::filesystem::path> ExtractFile(const DiscImage& image, std::uint32_t id,
                                                 const ResourceCache& cache, std::string& error) {
    error.clear();
    const auto file = ResolvedFile(image.Index(), id);
    if (!file) {
        error = "The file cannot be found in the disc image.";
        return std::nullopt;
    }
    CachePlace place;
    if (!OpenPlace(image, image.Index().At(*file).parent, cache, place, error))
        return std::nullopt;
    const std::string name(image.Index().Name(*file));
    if (!WriteCachedFile(place.folder.get(), name, image, *file, error))
        return std::nullopt;
    Trim(place.root.get(), image.ContentId(), cache.limitBytes);
    return place.path / name;
}

namespace {

bool ExtractInto(const DiscImage& image, std::uint32_t folder, int dir, bool withSubfolders,
                 std::string& error) {
    const ImageIndex& index = image.Index();
    const ImageEntry& f = index.At(folder);
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        const std::string name(index.Name(c));
        if (index.At(c).kind == ImageEntryKind::Folder) {
            if (!withSubfolders)
                continue;
            FileDescriptor sub = OpenOrMakeFolder(dir, name, error);
            if (!sub.ok() || !ExtractInto(image, c, sub.get(), true, error))
                return false;
            continue;
        }
        const auto file = ResolvedFile(index, c);
        if (file && !WriteCachedFile(dir, name, image, *file, error))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> ExtractFolder(const DiscImage& image, std::uint32_t id,
                                                   bool withSubfolders, const ResourceCache& cache,
                                                   std::string& error) {
    error.clear();
    const auto folder = image.Index().Resolve(id);
    if (!folder || image.Index().At(*folder).kind != ImageEntryKind::Folder) {
        error = "The folder cannot be found in the disc image.";
        return std::nullopt;
    }
    CachePlace place;
    if (!OpenPlace(image, *folder, cache, place, error))
        return std::nullopt;
    if (!ExtractInto(image, *folder, place.folder.get(), withSubfolders, error))
        return std::nullopt;
    Trim(place.root.get(), image.ContentId(), cache.limitBytes);
    return place.path;
}
