#include "disc/DiscAccess.h"

#include "copy/CopyEngine.h"
#include "disc/DiscBounds.h"
#include "disc/DiscFileOpener.h"
#include "disc/FolderLookups.h"
#include "disc/ImageDisc.h"
#include "disc/ReadAhead.h"
#include "image/DiscImage.h"
#include "image/ImageBlocks.h"
#include "image/ImageCache.h"
#include "image/ImageCopySource.h"
#include "system/DirectoryEntry.h"
#include "system/DiscPath.h"
#include "system/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <numeric>

namespace {

class FolderAccess : public DiscAccess {
public:
    explicit FolderAccess(std::string appFolder) : appFolder_(std::move(appFolder)) {}

    const std::string& AppFolder() const override { return appFolder_; }
    bool IsImage() const override { return false; }

    bool List(const std::filesystem::path& folder, FolderEntries& entries,
              std::string& error) const override {
        // A folder reached through a symbolic link that leads off the disc is not the disc's:
        // nothing of it is listed, and the reason says why.
        if (!PathStaysOnDisc(Bounds(), folder.native())) {
            entries = FolderEntries();
            error = kLeadsOffTheDisc;
            return false;
        }
        return ListFolder(folder, &Bounds(), entries, error);
    }
    bool Exists(const std::string& path) const override { return DirectoryEntryExists(path); }
    bool HoldsFile(const std::string& path) const override {
        if (const auto lookups = Lookups())
            if (const std::optional<bool> held = lookups->HoldsFile(path))
                return *held;
        return IsRegularFile(path);
    }
    std::string Find(const std::string& path) const override {
        if (appFolder_.empty() || path.compare(0, appFolder_.size(), appFolder_) != 0)
            return path;
        const std::string_view inside = std::string_view(path).substr(appFolder_.size());
        if (const auto lookups = Lookups())
            return lookups->Find(inside);
        return ResolveDiscPath(appFolder_, inside).string();
    }
    bool Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
              std::string& error) const override {
        if (const auto lookups = Lookups())
            if (const std::optional<bool> read = lookups->Read(path, maxBytes, bytes, error))
                return *read;
        // What the file opened turned out to be, every link followed, must lie on the disc: a
        // picture or the configuration is never read from off the disc.
        return ReadRegularFile(path, maxBytes, bytes, error, [this](int fd, std::string& why) {
            if (IsOnDisc(Bounds(), OpenedPath(fd)))
                return true;
            why = "it leads off the disc through a symbolic link";
            return false;
        });
    }
    bool StaysOnDisc(const std::string& path) const override {
        return PathStaysOnDisc(Bounds(), path);
    }
    std::optional<std::filesystem::path> RealPath(const std::string& path, bool /*withFolder*/,
                                                  std::string& /*error*/,
                                                  ExtractProgress* /*progress*/) const override {
        return std::filesystem::path(path);
    }
    bool OpenCopySource(const std::string& /*path*/, CopySourceData& /*data*/,
                        int& err) const override {
        err = 0;
        return false;
    }
    std::shared_ptr<DiscFileOpener> NewFileOpener() const override {
        return std::make_shared<DiscFileOpener>(Bounds());
    }
    std::shared_ptr<const void> BeginLookups() const override {
        const std::lock_guard<std::mutex> hold(lookupsMutex_);
        std::shared_ptr<FolderLookups> lookups = lookups_.lock();
        if (!lookups && !appFolder_.empty()) {
            lookups = std::make_shared<FolderLookups>(appFolder_, Bounds());
            lookups_ = lookups;
        }
        return lookups;
    }
    std::vector<std::size_t> OrderOnDisc(const std::vector<std::string>& paths) const override {
        return OrderOfNames(paths);
    }
    void ReadAhead(const std::vector<std::string>& paths, std::size_t maxBytes) const override {
        std::vector<std::string> own;
        for (const std::string& path : paths)
            if (PathStaysOnDisc(Bounds(), path))
                own.push_back(path);
        ReadFilesAhead(own, maxBytes);
    }

private:
    // The disc's bounds, worked out once: the mount table is read on first use only.
    const DiscBounds& Bounds() const {
        // The flag and the bounds are mutable because const methods get here. Threads that arrive
        // together wait until the first has filled bounds_, and the reference returned stays valid
        // as long as this object.
        std::call_once(boundsOnce_, [this] { bounds_ = FindDiscBounds(appFolder_); });
        return bounds_;
    }

    // The pass of lookups under way, if any.
    std::shared_ptr<FolderLookups> Lookups() const {
        const std::lock_guard<std::mutex> hold(lookupsMutex_);
        return lookups_.lock();
    }

    std::string appFolder_;
    mutable std::once_flag boundsOnce_;
    mutable DiscBounds bounds_;
    mutable std::mutex lookupsMutex_;
    mutable std::weak_ptr<FolderLookups> lookups_;
};

// The folder of the disc's pictures inside an image whose disc folder is `innerFolder`: start-up
// reads them right after the configuration.
std::string PicturesFolder(const std::string& innerFolder) {
    return innerFolder.empty() ? "buttons" : innerFolder + "/buttons";
}

class ImageAccess : public DiscAccess {
public:
    ImageAccess(std::shared_ptr<const DiscImage> image, const std::string& innerFolder,
                const ResourceCache& cache)
        : image_(image), disc_(image, cache, PicturesFolder(innerFolder)),
          prefix_(image->File().native() + "/"),
          appFolder_(ImageAppFolder(image->File(), innerFolder)), inner_(innerFolder),
          cache_(cache) {}

    const std::string& AppFolder() const override { return appFolder_; }
    bool IsImage() const override { return true; }

    bool List(const std::filesystem::path& folder, FolderEntries& entries,
              std::string& error) const override {
        const auto rel = Inside(folder.native());
        if (!rel) {
            entries = FolderEntries();
            error = std::strerror(ENOENT);
            return false;
        }
        return disc_.ListAll(*rel, entries, error);
    }
    bool Exists(const std::string& path) const override {
        const auto rel = Inside(path);
        return rel && disc_.Exists(*rel);
    }
    std::string Find(const std::string& path) const override {
        const auto rel = Inside(path);
        return rel ? prefix_ + disc_.Resolve(*rel) : path;
    }
    bool HoldsFile(const std::string& path) const override { return DataOf(path).has_value(); }
    bool Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
              std::string& error) const override {
        const auto rel = Inside(path);
        if (!rel) {
            error = std::strerror(ENOENT);
            return false;
        }
        // One byte more than allowed tells a file that is too large, as on a folder disc.
        auto read = disc_.Read(*rel, maxBytes + 1, error);
        if (!read)
            return false;
        if (read->size() > maxBytes) {
            error = std::strerror(EFBIG);
            return false;
        }
        bytes = std::move(*read);
        return true;
    }
    // Links inside an image are followed inside the image only, and the cache never follows a
    // link out of itself.
    bool StaysOnDisc(const std::string& /*path*/) const override { return true; }
    std::optional<std::filesystem::path> RealPath(const std::string& path, bool withFolder,
                                                  std::string& error,
                                                  ExtractProgress* progress) const override {
        const auto rel = Inside(path);
        if (!rel) {
            error = "The file cannot be found in the disc image.";
            return std::nullopt;
        }
        const std::string exact = disc_.Resolve(*rel);
        if (!withFolder)
            return disc_.RealPath(exact, error, progress);
        const auto slash = exact.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : exact.substr(0, slash);
        const std::string name = slash == std::string::npos ? exact : exact.substr(slash + 1);
        const auto id = image_->Index().Find(folder);
        if (!id) {
            error = "The file cannot be found in the disc image.";
            return std::nullopt;
        }
        // The disc folder and the image's root hold the whole disc: only their own files are
        // extracted with a page there.
        const bool whole = folder.empty() || folder == inner_;
        const auto real = ExtractFolder(*image_, *id, !whole, cache_, error, progress);
        if (!real)
            return std::nullopt;
        return *real / name;
    }

    bool OpenCopySource(const std::string& path, CopySourceData& data, int& err) const override {
        const auto rel = Inside(path);
        if (!rel) {
            err = ENOENT;
            return false;
        }
        if (!OpenImageCopySource(*image_, *rel, cache_, data, err))
            return false;
        // The data of a small file in place (the image is the file it lies in) comes through
        // the image's blocks: what start-up read and kept is not read again, and small files
        // side by side cost one read. A larger file goes the kernel's way, which copies it
        // fastest.
        if (data.device == image_->Device() && data.inode == image_->Inode() &&
            data.size <= ImageBlocks::kKeepAtOnce)
            data.read = [image = image_](int, char* buffer, std::size_t size,
                                         std::uint64_t offset) {
                return image->ReadData(buffer, size, offset);
            };
        return true;
    }
    std::shared_ptr<DiscFileOpener> NewFileOpener() const override { return nullptr; }
    // The files in the order of their data in the image.
    std::vector<std::size_t> OrderOnDisc(const std::vector<std::string>& paths) const override {
        std::vector<std::pair<std::size_t, std::uint64_t>> placed;
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (const auto data = DataOf(paths[i]))
                placed.emplace_back(i, data->first);
        }
        std::stable_sort(placed.begin(), placed.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        for (const auto& p : placed)
            order.push_back(p.first);
        for (std::size_t i = 0; i < paths.size(); ++i)
            if (std::find(order.begin(), order.end(), i) == order.end())
                order.push_back(i);
        return order;
    }
    // The files' data through the image's blocks, in the image's order: the next read of each
    // finds it in memory, or else in the system's cache (DiscImage::ReadAhead).
    void ReadAhead(const std::vector<std::string>& paths, std::size_t maxBytes) const override {
        std::vector<std::uint32_t> files;
        for (const std::string& path : paths) {
            const auto rel = Inside(path);
            if (const auto id = rel ? image_->Index().FindExact(*rel) : std::nullopt)
                files.push_back(*id);
        }
        image_->ReadAhead(files, maxBytes);
    }

private:
    // Where a file's bytes lie in the image file and how many there are; nullopt for a path that
    // names no file of the image.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> DataOf(const std::string& path) const {
        const auto rel = Inside(path);
        if (!rel)
            return std::nullopt;
        const ImageIndex& index = image_->Index();
        const auto id = index.FindExact(*rel);
        if (!id || index.At(*id).kind != ImageEntryKind::File)
            return std::nullopt;
        return std::make_pair(index.At(*id).dataOffset, index.At(*id).size);
    }

    // The path inside the image for a path below the image's own path; nullopt for any other.
    std::optional<std::string> Inside(const std::string& path) const {
        // The prefix ends in a slash, so "/a/d.iso2/x" is not taken for a path inside "/a/d.iso".
        if (path.compare(0, prefix_.size(), prefix_) == 0)
            return path.substr(prefix_.size());
        // The image's own path without the slash means its root. An empty string is therefore a
        // valid answer, distinct from nullopt.
        if (path + "/" == prefix_)
            return std::string();
        return std::nullopt;
    }

    std::shared_ptr<const DiscImage> image_;
    ImageDisc disc_;
    std::string prefix_;
    std::string appFolder_;
    std::string inner_;
    ResourceCache cache_;
};

} // namespace

bool DiscAccess::HoldsFile(const std::string& path) const {
    return Exists(path);
}

std::vector<std::size_t> DiscAccess::OrderOnDisc(const std::vector<std::string>& paths) const {
    std::vector<std::size_t> order(paths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    return order;
}

void DiscAccess::ReadAhead(const std::vector<std::string>& /*paths*/,
                           std::size_t /*maxBytes*/) const {}

std::string ImageAppFolder(const std::filesystem::path& image, const std::string& innerFolder) {
    std::string folder = image.native() + "/" + innerFolder;
    // An empty inner folder leaves the slash just added at the end, so "/a/d.iso" gives
    // "/a/d.iso/" and not a double slash.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::shared_ptr<const DiscAccess> FolderDiscAccess(std::string appFolder) {
    return std::make_shared<FolderAccess>(std::move(appFolder));
}

// The image must not be null, as the constructor reads its file path at once.
std::shared_ptr<const DiscAccess> ImageDiscAccess(std::shared_ptr<const DiscImage> image,
                                                  const std::string& innerFolder,
                                                  const ResourceCache& cache) {
    return std::make_shared<ImageAccess>(std::move(image), innerFolder, cache);
}
