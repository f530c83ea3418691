#pragma once

#include "image/DiscImage.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// Files of a disc image that must be handed to another program are extracted into a private
// cache folder of the user, one folder per image named by the image's content id (which covers
// the image file's identity as well as its directory tree). The cache folder is opened without
// following a link and refused when it is a link or not the user's own; everything below it is
// reached from its descriptor, never through a link. Extracted files are read-only, written
// without a name where the file system allows it (else under a temporary name, ".qv-part-…",
// locked while written) and named when whole, marked with the image entry they came from, and kept
// for the next time: a file already there is used only when its size and its mark match the entry,
// else it is extracted again. The cache is bounded: before an extraction the least recently used
// images' folders, the one in use last, are removed until what is there and what is to come fit the
// limit; a single file larger than the limit is refused. Only what the cache made is removed:
// folders named like a content id and its own temporary files (stale ones, older than a few minutes
// and unlocked, when the cache is next opened).
struct ResourceCache {
    std::filesystem::path root;
    std::uint64_t limitBytes = std::uint64_t{2} << 30;
};

// $XDG_CACHE_HOME/qv-resources, or ~/.cache/qv-resources when XDG_CACHE_HOME is not an
// absolute path.
ResourceCache DefaultResourceCache();

// How far an extraction has come, and the wish to stop it, shared with another thread.
struct ExtractProgress {
    std::atomic<std::uint64_t> bytesDone{0};
    std::atomic<std::uint64_t> bytesTotal{0};
    std::atomic<bool> cancel{false};
};

// Extracts file entry `id` (a link: the file it leads to inside the image, under the link's own
// name in the link's folder) and returns the real path of the extracted file. On failure returns
// nullopt and sets error to one sentence for the user that says whether the cache folder or the
// image is at fault; a cancel (progress->cancel) leaves error empty. A failed or cancelled
// extraction leaves no file of it behind.
std::optional<std::filesystem::path> ExtractFile(const DiscImage& image, std::uint32_t id,
                                                 const ResourceCache& cache, std::string& error,
                                                 ExtractProgress* progress = nullptr);

// Extracts every file of folder `id`, and with withSubfolders those of its sub-folders, and
// returns the real path of the extracted folder. Links are extracted as the files they lead to
// inside the image; links to folders and links that lead nowhere are left out.
std::optional<std::filesystem::path> ExtractFolder(const DiscImage& image, std::uint32_t id,
                                                   bool withSubfolders, const ResourceCache& cache,
                                                   std::string& error,
                                                   ExtractProgress* progress = nullptr);

// The sentence for a file whose data in the image is damaged or cannot be read, with the
// reader's reason (ExtractFile's, and --check's for a file the index knows to be damaged).
std::string ImageDataFault(const std::string& reason);

// Whether `name` is one of the cache's temporary file names.
bool IsCacheTempName(std::string_view name);
