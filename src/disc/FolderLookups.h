#pragma once

#include "disc/DiscBounds.h"
#include "system/FileDescriptor.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// The lookups of one pass over a folder disc, such as start-up's pictures, which takes each
// folder as it is when first looked into. Every folder below the disc folder is opened once,
// relative to the disc folder's own descriptor, and checked against the disc's bounds once; its
// entries are then looked up relative to that descriptor without following a link, so that a
// path's folders are not resolved again for each file. Once a folder's listing has been read (a
// name missed in its exact letter case), it answers every later lookup of a name there. Each
// answer is the one the path-based call (ResolveDiscPath, IsRegularFile, ReadRegularFile with the
// disc's bounds) gives. Safe to use from several threads at once.
class FolderLookups {
public:
    // appFolder ends with '/'; disc is its bounds.
    FolderLookups(std::string appFolder, DiscBounds disc);
    ~FolderLookups();

    // ResolveDiscPath(appFolder, relative).
    std::string Find(std::string_view relative);
    // Whether `path` (below the disc folder) names a regular file, a link counting as what it
    // leads to; nullopt for a path this pass does not answer.
    std::optional<bool> HoldsFile(const std::string& path);
    // Reads `path` (below the disc folder) as ReadRegularFile does, refusing a file off the
    // disc; nullopt where the path-based read must answer (a file that is a symbolic link, a
    // folder off the disc, a path elsewhere).
    std::optional<bool> Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
                             std::string& error);

private:
    struct Folder;
    // The folder at `relative` below the disc folder ("" for the disc folder), opened on first
    // use. Called with mutex_ held.
    Folder& At(const std::string& relative);
    // FindEntryIgnoringCase in the folder at `relative`.
    std::optional<std::string> FindIn(const std::string& relative, const std::string& name);
    // The folder part and the name of `path` below the disc folder; false for other paths.
    bool Split(const std::string& path, std::string& folder, std::string& name) const;

    std::string appFolder_;
    DiscBounds disc_;
    std::mutex mutex_;
    std::map<std::string, std::unique_ptr<Folder>> folders_;
};
