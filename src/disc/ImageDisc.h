#pragma once

#include "disc/DirectoryListing.h"
#include "disc/DiscRoot.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A disc image as the disc, by paths relative to the image's root ('\' or '/' between
// components): everything is read from its index and its data; a real path is the file extracted
// into the resource cache (a folder: with its files, as a help page needs).
class ImageDisc {
public:
    // `readNext`, when given, is a folder (a path inside the image, found as Resolve finds it)
    // whose files are read right after the other files that Read reads, as the pictures of the
    // disc's buttons are read right after its configuration.
    ImageDisc(std::shared_ptr<const DiscImage> image, ResourceCache cache,
              std::string_view readNext = {});
    // The files and sub-folders of `folder` in one pass, as ListFolder gives them: hidden names
    // left out, links counted as what they lead to inside the image. False with the reason.
    bool ListAll(std::string_view folder, FolderEntries& entries, std::string& error) const;
    // The directory-entry test of DirectoryEntryExists.
    bool Exists(std::string_view path) const;
    // The path as it is in the image, each component found exactly or else without regard to
    // letter case, the rest joined as written (as ResolveDiscPath does), with '/' between.
    std::string Resolve(std::string_view path) const;
    // The first `maxBytes` bytes of a file; nullopt with the reason when it cannot be read. A
    // file outside the folder `readNext` is read together with the data of that folder's files
    // that lies shortly before it (DiscImage::ReadAlong), so that they need no seek back.
    std::optional<std::string> Read(std::string_view file, std::size_t maxBytes,
                                    std::string& error) const;
    // The file (or folder, with its files) extracted into the cache; a link as the file it
    // leads to, under its own name.
    std::optional<std::filesystem::path> RealPath(std::string_view path, std::string& error,
                                                  ExtractProgress* progress = nullptr) const;

private:
    // The entry at `path`, every component exact, links followed; nullopt when there is none.
    std::optional<std::uint32_t> Exact(std::string_view path) const;
    std::shared_ptr<const DiscImage> image_;
    ResourceCache cache_;
    std::optional<std::uint32_t> readNext_; // the folder readNext, when the image has it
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
