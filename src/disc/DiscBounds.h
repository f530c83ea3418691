#pragma once

#include <string>
#include <string_view>

// The part of the file system that belongs to the disc: the disc folder, or the whole medium when
// that folder lies on a CD or DVD file system. Symbolic links on the disc may only lead to places
// inside it; a link that leads off the disc is neither listed, opened, run nor copied.
struct DiscBounds {
    // The disc's place with every symbolic link resolved, without a trailing '/' ("/" itself for
    // the root). Empty when the disc folder cannot be resolved: then nothing is on the disc.
    std::string root;
};

// The bounds of the disc whose folder is appFolder. The second form takes the mount table as
// text, for tests.
DiscBounds FindDiscBounds(const std::string& appFolder);
DiscBounds FindDiscBounds(const std::string& appFolder, std::string_view mountTable);

// Whether an absolute path that has no symbolic links left in it lies on the disc.
bool IsOnDisc(const DiscBounds& disc, std::string_view resolvedPath);

// Whether the symbolic link at path, followed through every level, ends on the disc. False when
// it cannot be resolved (dangling, a loop).
bool LinkStaysOnDisc(const DiscBounds& disc, const std::string& path);

// Whether following path keeps to the disc: the path itself when it is a symbolic link, and every
// symbolic link on the way that lies on the disc, must end on the disc. Links off the disc (the
// way to the disc folder, a folder the .ini names beside it) are not the disc's. A path that
// does not exist is not refused here: opening it fails in the normal way.
bool PathStaysOnDisc(const DiscBounds& disc, const std::string& path);

// The reason given for a path that PathStaysOnDisc refuses, where the system's reason would be
// that it does not exist.
inline constexpr const char* kLeadsOffTheDisc = "it leads off the disc through a symbolic link";
