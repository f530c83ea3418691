#include "image/ImageCache.h"

#include "system/DisplayText.h"
#include "system/FileDescriptor.h"
#include "system/ReadFolder.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

bool RemoveTree(int parent, const char* name);

// Removes everything inside the open folder `dir` without following links.
void EmptyFolder(int dir) {
    std::vector<std::string> names;
    ForEachFolderName(dir, [&](const FolderName& e) {
        names.emplace_back(e.name);
        return true;
    });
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
    std::uint64_t total = 0;
    ForEachFolderName(dir, [&](const FolderName& e) {
        struct stat st {};
        if (fstatat(dir, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return true;
        if (S_ISDIR(st.st_mode)) {
            FileDescriptor sub(
                openat(dir, e.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.ok())
                total += FolderBytes(sub.get());
        } else {
            total += static_cast<std::uint64_t>(st.st_size);
        }
        return true;
    });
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
    error = "a folder in it cannot be made";
    return FileDescriptor();
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::string_view kTempPrefix = ".qv-part-";
// A temporary file this old and not locked was left by an extraction that was killed.
constexpr time_t kStaleTempSeconds = 5 * 60;
// The extended attribute that marks an extracted file with the image entry it came from.
constexpr const char* kMarkAttribute = "user.qv-resources.entry";

std::string TempName() {
    static std::atomic<unsigned> counter{0};
    return std::string(kTempPrefix) + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Whether `name` is an image's folder of the cache: 32 lower-case hexadecimal digits.
bool IsImageFolderName(std::string_view name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string Quoted(const std::filesystem::path& p) {
    return "\"" + DisplayText(p.native()) + "\"";
}

std::string CacheFault(const ResourceCache& cache, const std::string& reason) {
    return "The cache folder " + Quoted(cache.root) + " cannot be used: " + reason + ".";
}

std::string SizeText(std::uint64_t bytes) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    if (bytes >= (kMiB << 10) && bytes % (kMiB << 10) == 0)
        return std::to_string(bytes >> 30) + " GB";
    return std::to_string((bytes + kMiB - 1) / kMiB) + " MB";
}

std::string TooLarge(const ResourceCache& cache, bool files) {
    return std::string(files ? "The files are" : "The file is") +
           " larger than the limit of the cache folder " + Quoted(cache.root) + " (" +
           SizeText(cache.limitBytes) + "), so " + (files ? "they" : "it") +
           " cannot be taken out of the disc image.";
}

// Removes the cache's temporary files that were left behind by an extraction that never ended:
// its own name pattern, a regular file, older than kStaleTempSeconds and not locked.
void RemoveStaleTempFiles(int root) {
    const time_t now = time(nullptr);
    std::vector<std::string> names;
    ForEachFolderName(root, [&](const FolderName& e) {
        if (IsCacheTempName(e.name))
            names.emplace_back(e.name);
        return true;
    });
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(root, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_mtime > now - kStaleTempSeconds)
            continue;
        FileDescriptor fd(
            openat(root, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat locked {
        }, named{};
        if (fd.ok() && flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && fstat(fd.get(), &locked) == 0 &&
            fstatat(root, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
            (void)unlinkat(root, name.c_str(), 0);
    }
}

// Opens the cache folder itself: made when missing, never through a link, and only when it is
// the user's own folder. Stale temporary files in it are removed.
FileDescriptor OpenCacheRoot(const ResourceCache& cache, std::string& error) {
    const std::filesystem::path parent = cache.root.parent_path();
    const std::string name = cache.root.filename().native();
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    FileDescriptor above(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!above.ok() || name.empty() || name == "." || name == "..") {
        error = CacheFault(cache, above.ok() ? std::strerror(EINVAL) : SystemReason());
        return FileDescriptor();
    }
    if (mkdirat(above.get(), name.c_str(), 0700) != 0 && errno != EEXIST) {
        error = CacheFault(cache, SystemReason());
        return FileDescriptor();
    }
    FileDescriptor root(
        openat(above.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.ok()) {
        error = errno == ELOOP || errno == ENOTDIR
                    ? "The cache folder " + Quoted(cache.root) +
                          " is a symbolic link or no folder, so nothing is taken out of the disc "
                          "image into it."
                    : CacheFault(cache, SystemReason());
        return FileDescriptor();
    }
    struct stat st {};
    if (fstat(root.get(), &st) != 0) {
        error = CacheFault(cache, SystemReason());
        return FileDescriptor();
    }
    if (st.st_uid != geteuid()) {
        error = "The cache folder " + Quoted(cache.root) +
                " belongs to another user, so nothing is taken out of the disc image into it.";
        return FileDescriptor();
    }
    RemoveStaleTempFiles(root.get());
    return root;
}

// The mark of file entry `id`: a hash of the image's content id and the entry's path, size,
// time and place of its data.
std::string MarkOf(const DiscImage& image, std::uint32_t id) {
    const ImageEntry& e = image.Index().At(id);
    const std::string text = image.ContentId() + '\n' + image.Index().PathOf(id) + '\n' +
                             std::to_string(e.size) + '\n' + std::to_string(e.mtime) + '\n' +
                             std::to_string(e.dataOffset);
    gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.data(),
                                               static_cast<gssize>(text.size()));
    std::string mark = sum;
    g_free(sum);
    return mark;
}

// Whether `name` in the open folder `dir` is a whole extracted copy of the entry with `mark`:
// a regular file (not a link) of the entry's size carrying the entry's mark.
bool IsCachedWhole(int dir, const std::string& name, std::uint64_t size, const std::string& mark) {
    if (dir < 0)
        return false;
    FileDescriptor fd(
        openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (!fd.ok() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) != size)
        return false;
    char stored[128];
    const ssize_t n = fgetxattr(fd.get(), kMarkAttribute, stored, sizeof stored);
    return n > 0 && std::string_view(stored, static_cast<std::size_t>(n)) == mark;
}

// Gives the file without a name `fd` the name `name` in the open folder `dir`, in place of what
// is there (a copy that is not whole). A file this process made can be linked by its descriptor
// (allowed to any user since Linux 6.10; before, only with a privilege), else through
// /proc/self/fd. False with errno set.
bool NameUnnamed(int fd, int dir, const std::string& name) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
            return false;
        if (linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno == ENOENT || errno == EPERM) {
            if (linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Writes file entry `id` as `name` into the open folder `dir`, by way of a temporary file in the
// cache's own folder `root`, unless a whole copy is there already.
bool WriteCachedFile(int root, int dir, const std::string& name, const DiscImage& image,
                     std::uint32_t id, const ResourceCache& cache, ExtractProgress* progress,
                     std::string& error) {
    const ImageEntry& e = image.Index().At(id);
    const std::string mark = MarkOf(image, id);
    if (IsCachedWhole(dir, name, e.size, mark)) {
        if (progress)
            progress->bytesDone += e.size;
        return true;
    }
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        RemoveTree(dir, name.c_str());
    // Written without a name where the file system allows it (O_TMPFILE), so that no ending of
    // the program (a signal while a read of the disc stalls) leaves it behind; elsewhere under a
    // temporary name in the cache's own folder.
    std::string temp; // empty while the file has no name
    FileDescriptor out(openat(root, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (!out.ok() && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        error = CacheFault(cache, SystemReason());
        return false;
    }
    for (int attempt = 0; attempt < 100 && !out.ok(); ++attempt) {
        temp = TempName();
        out = FileDescriptor(
            openat(root, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.ok() && errno != EEXIST) {
            error = CacheFault(cache, SystemReason());
            return false;
        }
    }
    if (!out.ok()) {
        error = CacheFault(cache, "no temporary file can be made in it");
        return false;
    }
    // A named one is locked while written, so that a cleanup never takes it for a leftover, and
    // removed while still locked when it is not finished.
    if (!temp.empty())
        while (flock(out.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    const auto discard = [&] {
        if (!temp.empty())
            (void)unlinkat(root, temp.c_str(), 0);
    };
    std::string writeError;
    std::string readError;
    const bool read = image.ReadFile(
        id,
        [&](const char* data, std::size_t size) {
            if (progress && progress->cancel)
                return false;
            if (!WriteAll(out.get(), data, size)) {
                writeError = SystemReason();
                return false;
            }
            if (progress)
                progress->bytesDone += size;
            return true;
        },
        readError);
    // A cancel that came while the last bytes were read (a read that stalled until long after
    // the user cancelled) still drops the file: the cancelled extraction leaves nothing.
    if (!read || (progress && progress->cancel)) {
        discard();
        if (!writeError.empty())
            error = CacheFault(cache, writeError);
        else if (!readError.empty())
            error = ImageDataFault(readError);
        else
            error.clear(); // cancelled
        return false;
    }
    const timespec times[2] = {{e.mtime, 0}, {e.mtime, 0}};
    if (fsetxattr(out.get(), kMarkAttribute, mark.data(), mark.size(), 0) != 0 &&
        errno != ENOTSUP && errno != EOPNOTSUPP) {
        error = CacheFault(cache, SystemReason());
        discard();
        return false;
    }
    if (futimens(out.get(), times) != 0 || fchmod(out.get(), 0444) != 0) {
        error = CacheFault(cache, SystemReason());
        discard();
        return false;
    }
    if (!(temp.empty() ? NameUnnamed(out.get(), dir, name)
                       : renameat(root, temp.c_str(), dir, name.c_str()) == 0)) {
        error = CacheFault(cache, SystemReason());
        discard();
        return false;
    }
    if (const int err = out.Close()) {
        error = CacheFault(cache, std::strerror(err));
        (void)unlinkat(dir, name.c_str(), 0);
        return false;
    }
    return true;
}

// The folders of the image's path down to `folder` (an entry of the image), from the image's
// folder in the cache.
std::vector<std::string> FolderNames(const DiscImage& image, std::uint32_t folder) {
    std::vector<std::string> names;
    for (std::uint32_t f = folder; f != ImageIndex::kRoot; f = image.Index().At(f).parent)
        names.emplace_back(image.Index().Name(f));
    std::reverse(names.begin(), names.end());
    return names;
}

// The open folder of the image in the cache for `folder`, made when missing (with the image's
// folder marked as just used), or only opened when it is there already (-1 when not).
struct CachePlace {
    FileDescriptor folder;
    std::filesystem::path path;
};

bool OpenPlace(int root, const DiscImage& image, std::uint32_t folder, const ResourceCache& cache,
               bool make, CachePlace& place, std::string& error) {
    const std::string id = image.ContentId();
    FileDescriptor at;
    if (make) {
        at = OpenOrMakeFolder(root, id, error);
        if (!at.ok()) {
            error = CacheFault(cache, error);
            return false;
        }
        futimens(at.get(), nullptr); // the image was used now
    } else {
        at = FileDescriptor(
            openat(root, id.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    place.path = cache.root / id;
    for (const std::string& name : FolderNames(image, folder)) {
        if (!at.ok())
            break;
        FileDescriptor next =
            make ? OpenOrMakeFolder(at.get(), name, error)
                 : FileDescriptor(openat(at.get(), name.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (make && !next.ok()) {
            error = CacheFault(cache, error);
            return false;
        }
        at = std::move(next);
        place.path /= name;
    }
    place.folder = std::move(at);
    return true;
}

// Removes the least recently used images' folders, the folder `keep` of the image in use last,
// until what the cache holds and `needed` more bytes fit the limit. When `keep` had to go, what
// is to come is `neededAfresh`. Returns whether it fits.
bool MakeRoom(int root, const std::string& keep, std::uint64_t limit, std::uint64_t needed,
              std::uint64_t neededAfresh) {
    struct Folder {
        timespec used;
        std::string name;
        std::uint64_t bytes;
    };
    std::vector<Folder> folders;
    std::uint64_t total = 0;
    if (ForEachFolderName(root,
                          [&](const FolderName& e) {
                              if (!IsImageFolderName(e.name))
                                  return true;
                              struct stat st {};
                              if (fstatat(root, e.name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                                  !S_ISDIR(st.st_mode))
                                  return true;
                              FileDescriptor sub(openat(
                                  root, e.name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                              const std::uint64_t bytes = sub.ok() ? FolderBytes(sub.get()) : 0;
                              total += bytes;
                              folders.push_back({st.st_mtim, e.name, bytes});
                              return true;
                          }) != 0 &&
        folders.empty())
        return needed <= limit;
    std::sort(folders.begin(), folders.end(), [&](const Folder& a, const Folder& b) {
        if ((a.name == keep) != (b.name == keep))
            return b.name == keep;
        return a.used.tv_sec != b.used.tv_sec ? a.used.tv_sec < b.used.tv_sec
                                              : a.used.tv_nsec < b.used.tv_nsec;
    });
    for (const Folder& f : folders) {
        if (total + needed <= limit)
            break;
        if (RemoveTree(root, f.name.c_str())) {
            total -= f.bytes;
            if (f.name == keep)
                needed = neededAfresh;
        }
    }
    return total + needed <= limit;
}

std::optional<std::uint32_t> ResolvedFile(const ImageIndex& index, std::uint32_t id) {
    const auto to = index.Resolve(id);
    if (!to || index.At(*to).kind != ImageEntryKind::File)
        return std::nullopt;
    return to;
}

// The bytes of the files of `folder` (with its sub-folders when `withSubfolders`) that are not
// yet whole in the cache folder `dir` (-1 when there is none yet), and of all of them. False,
// with the sentence for the user, when one of those folders was left unread at the opening and
// could not be read since: it would be extracted empty.
bool BytesToExtract(const DiscImage& image, std::uint32_t folder, int dir, bool withSubfolders,
                    std::uint64_t& missing, std::uint64_t& all, std::string& error) {
    const ImageIndex& index = image.Index();
    const ImageChildren f = index.Children(folder);
    if (index.At(folder).unread && !image.TreeError().empty()) {
        error = image.TreeError();
        return false;
    }
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        const std::string name(index.Name(c));
        if (index.At(c).kind == ImageEntryKind::Folder) {
            if (!withSubfolders)
                continue;
            FileDescriptor sub(dir < 0 ? -1
                                       : openat(dir, name.c_str(),
                                                O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!BytesToExtract(image, c, sub.get(), true, missing, all, error))
                return false;
            continue;
        }
        if (const auto file = ResolvedFile(index, c)) {
            const std::uint64_t size = index.At(*file).size;
            all += size;
            if (!IsCachedWhole(dir, name, size, MarkOf(image, *file)))
                missing += size;
        }
    }
    return true;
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

bool IsCacheTempName(std::string_view name) {
    if (!name.starts_with(kTempPrefix))
        return false;
    name.remove_prefix(kTempPrefix.size());
    const std::size_t dash = name.find('-');
    const auto digits = [](std::string_view t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
           digits(name.substr(dash + 1));
}

std::optional<std::filesystem::path> ExtractFile(const DiscImage& image, std::uint32_t id,
                                                 const ResourceCache& cache, std::string& error,
                                                 ExtractProgress* progress) {
    error.clear();
    const ImageIndex& index = image.Index();
    const auto file = ResolvedFile(index, id);
    if (!file || id == ImageIndex::kRoot) {
        error = "The file cannot be found in the disc image.";
        return std::nullopt;
    }
    const std::uint64_t size = index.At(*file).size;
    if (progress)
        progress->bytesTotal = size;
    if (size > cache.limitBytes) {
        error = TooLarge(cache, false);
        return std::nullopt;
    }
    const FileDescriptor root = OpenCacheRoot(cache, error);
    if (!root.ok())
        return std::nullopt;
    // The file goes where the entry itself lies, under its own name: a link's name, not its
    // target's.
    const std::uint32_t folder = index.At(id).parent;
    const std::string name(index.Name(id));
    CachePlace existing;
    OpenPlace(root.get(), image, folder, cache, false, existing, error);
    const bool whole = IsCachedWhole(existing.folder.get(), name, size, MarkOf(image, *file));
    if (!MakeRoom(root.get(), image.ContentId(), cache.limitBytes, whole ? 0 : size, size)) {
        error = TooLarge(cache, false);
        return std::nullopt;
    }
    if (!whole)
        image.CheckSize();
    CachePlace place;
    if (!OpenPlace(root.get(), image, folder, cache, true, place, error))
        return std::nullopt;
    if (!WriteCachedFile(root.get(), place.folder.get(), name, image, *file, cache, progress,
                         error))
        return std::nullopt;
    return place.path / name;
}

namespace {

bool ExtractInto(int root, const DiscImage& image, std::uint32_t folder, int dir,
                 bool withSubfolders, const ResourceCache& cache, ExtractProgress* progress,
                 std::string& error) {
    const ImageIndex& index = image.Index();
    const ImageChildren f = index.Children(folder);
    for (std::uint32_t c = f.first; c < f.first + f.count; ++c) {
        if (progress && progress->cancel) {
            error.clear();
            return false;
        }
        const std::string name(index.Name(c));
        if (index.At(c).kind == ImageEntryKind::Folder) {
            if (!withSubfolders)
                continue;
            FileDescriptor sub = OpenOrMakeFolder(dir, name, error);
            if (!sub.ok()) {
                error = CacheFault(cache, error);
                return false;
            }
            if (!ExtractInto(root, image, c, sub.get(), true, cache, progress, error))
                return false;
            continue;
        }
        const auto file = ResolvedFile(index, c);
        if (file && !WriteCachedFile(root, dir, name, image, *file, cache, progress, error))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::filesystem::path> ExtractFolder(const DiscImage& image, std::uint32_t id,
                                                   bool withSubfolders, const ResourceCache& cache,
                                                   std::string& error, ExtractProgress* progress) {
    error.clear();
    const auto folder = image.Index().Resolve(id);
    if (!folder || image.Index().At(*folder).kind != ImageEntryKind::Folder) {
        error = "The folder cannot be found in the disc image.";
        return std::nullopt;
    }
    const FileDescriptor root = OpenCacheRoot(cache, error);
    if (!root.ok())
        return std::nullopt;
    CachePlace existing;
    OpenPlace(root.get(), image, *folder, cache, false, existing, error);
    std::uint64_t missing = 0, all = 0;
    if (!BytesToExtract(image, *folder, existing.folder.get(), withSubfolders, missing, all, error))
        return std::nullopt;
    existing.folder.reset();
    if (progress)
        progress->bytesTotal = all;
    if (all > cache.limitBytes ||
        !MakeRoom(root.get(), image.ContentId(), cache.limitBytes, missing, all)) {
        error = TooLarge(cache, true);
        return std::nullopt;
    }
    if (missing > 0)
        image.CheckSize();
    CachePlace place;
    if (!OpenPlace(root.get(), image, *folder, cache, true, place, error))
        return std::nullopt;
    if (!ExtractInto(root.get(), image, *folder, place.folder.get(), withSubfolders, cache,
                     progress, error))
        return std::nullopt;
    return place.path;
}

std::string ImageDataFault(const std::string& reason) {
    return "The disc image's data for this file is damaged or could not be read completely (" +
           reason + ").";
}
