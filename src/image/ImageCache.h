#pragma once

#include "image/DiscImage.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Files of a disc image that must be handed to another program are extracted into a private
// cache folder of the user, one folder per image named by the image's content id. Extracted
// files are read-only, written under a temporary name and renamed into place when complete,
// and kept for the next time; a file already there with the right size is used as it is. The
// cache never follows a link: what it finds in its own folders that is not its own is replaced.
// It is bounded: after each extraction the least recently used images' folders are removed
// until the whole cache fits the limit again (the image in use stays).
struct ResourceCache {
    std::filesystem::path root;
    std::uint64_t limitBytes = std::uint64_t{2} << 30;
};

// $XDG_CACHE_HOME/qv-resources, or ~/.cache/qv-resources when XDG_CACHE_HOME is not an
// absolute path.
ResourceCache DefaultResourceCache();

// Extracts file entry `id` (a link is followed inside the image) and returns the real path of
// the extracted file. On failure returns nullopt and sets error to the reason.
std::optional<std::filesystem::path> ExtractFile(const DiscImage& image, std::uint32_t id,
                                                 const ResourceCache& cache, std::string& error);

// Extracts every file of folder `id`, and with withSubfolders those of its sub-folders, and
// returns the real path of the extracted folder. Links are extracted as the files they lead to
// inside the image; links to folders and links that lead nowhere are left out.
std::optional<std::filesystem::path> ExtractFolder(const DiscImage& image, std::uint32_t id,
                                                   bool withSubfolders, const ResourceCache& cache,
                                                   std::string& error);
