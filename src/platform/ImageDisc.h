#pragma once

#include "platform/DiscImage.h"
#include "platform/DiscRoot.h"
#include "platform/DiscSource.h"
#include "platform/ImageCache.h"

#include <memory>

// A disc image as the disc: everything is read from its index and its data; a real path is
// the file extracted into the resource cache (a folder: with its files, as a help page needs).
class ImageDisc : public DiscSource {
public:
    ImageDisc(std::shared_ptr<const DiscImage> image, ResourceCache cache)
        : image_(std::move(image)), cache_(std::move(cache)) {}
    bool ListAll(std::string_view folder, FolderEntries& entries,
                 std::string& error) const override;
    bool Exists(std::string_view path) const override;
    std::string Resolve(std::string_view path) const override;
    std::optional<std::string> Read(std::string_view file, std::size_t maxBytes,
                                    std::string& error) const override;
    std::optional<std::filesystem::path> RealPath(std::string_view path,
                                                  std::string& error) const override;

private:
    // The entry at `path`, every component exact, links followed; nullopt when there is none.
    std::optional<std::uint32_t> Exact(std::string_view path) const;
    std::shared_ptr<const DiscImage> image_;
    ResourceCache cache_;
};

// The root of a disc image, for the rules that find a disc's configuration.
class ImageRootView : public DiscRootView {
public:
    explicit ImageRootView(std::shared_ptr<const DiscImage> image) : image_(std::move(image)) {}
    std::vector<DiscRootEntry> List(const std::string& folder) const override;
    std::optional<std::string> Read(const std::string& file, std::size_t maxBytes) const override;

private:
    std::shared_ptr<const DiscImage> image_;
};
