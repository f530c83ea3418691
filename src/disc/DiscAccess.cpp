#include "disc/DiscAccess.h"

#include "copy/CopyEngine.h"
#include "disc/DiscBounds.h"
#include "disc/DiscFileOpener.h"
#include "disc/ImageDisc.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"
#include "image/ImageCopySource.h"
#include "system/DirectoryEntry.h"
#include "system/DiscPath.h"
#include "system/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <mutex>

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
    std::string Find(const std::string& path) const override {
        if (appFolder_.empty() || path.compare(0, appFolder_.size(), appFolder_) != 0)
            return path;
        return ResolveDiscPath(appFolder_, std::string_view(path).substr(appFolder_.size()))
            .string();
    }
    bool Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
              std::string& error) const override {
        return ReadRegularFile(path, maxBytes, bytes, error);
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

private:
    // The disc's bounds, worked out once: the mount table is read on first use only.
    const DiscBounds& Bounds() const {
        std::call_once(boundsOnce_, [this] { bounds_ = FindDiscBounds(appFolder_); });
        return bounds_;
    }

    std::string appFolder_;
    mutable std::once_flag boundsOnce_;
    mutable DiscBounds bounds_;
};

class ImageAccess : public DiscAccess {
public:
    ImageAccess(std::shared_ptr<const DiscImage> image, const std::string& innerFolder,
                const ResourceCache& cache)
        : image_(image), disc_(image, cache), prefix_(image->File().native() + "/"),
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
        return OpenImageCopySource(*image_, *rel, cache_, data, err);
    }
    std::shared_ptr<DiscFileOpener> NewFileOpener() const override { return nullptr; }

private:
    // The path inside the image for a path below the image's own path; nullopt for any other.
    std::optional<std::string> Inside(const std::string& path) const {
        if (path.compare(0, prefix_.size(), prefix_) == 0)
            return path.substr(prefix_.size());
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

std::string ImageAppFolder(const std::filesystem::path& image, const std::string& innerFolder) {
    std::string folder = image.native() + "/" + innerFolder;
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::shared_ptr<const DiscAccess> FolderDiscAccess(std::string appFolder) {
    return std::make_shared<FolderAccess>(std::move(appFolder));
}

std::shared_ptr<const DiscAccess> ImageDiscAccess(std::shared_ptr<const DiscImage> image,
                                                  const std::string& innerFolder,
                                                  const ResourceCache& cache) {
    return std::make_shared<ImageAccess>(std::move(image), innerFolder, cache);
}
