/*
 * Works out which part of the file system counts as the disc and tests paths against it.
 * FindDiscBounds yields a root free of links; IsOnDisc compares text only, so the two link tests
 * resolve each target before passing it on. An empty root makes IsOnDisc answer false for every
 * path.
 */
#include "disc/DiscBounds.h"

#include "system/DriveKind.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The path with every symbolic link resolved; empty when that fails.
std::string Resolved(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

std::string Join(const std::string& folder, std::string_view name) {
    std::string p = folder;
    if (p.empty() || p.back() != '/')
        p += '/';
    p.append(name);
    return p;
}

} // namespace

DiscBounds FindDiscBounds(const std::string& appFolder, std::string_view mountTable) {
    DiscBounds disc{Resolved(appFolder)};
    // On a CD or DVD the bound widens from the disc folder to the whole medium; when the medium's
    // root is unknown, the folder stays the bound.
    if (!disc.root.empty() && GetDriveKind(disc.root, mountTable) == kDriveCdRom) {
        const std::string medium = DriveRootOf(disc.root, mountTable);
        if (!medium.empty())
            disc.root = medium;
    }
    return disc;
}

DiscBounds FindDiscBounds(const std::string& appFolder) {
    return FindDiscBounds(appFolder, ReadMountTable());
}

bool IsOnDisc(const DiscBounds& disc, std::string_view resolvedPath) {
    const std::string& root = disc.root;
    if (root.empty() || resolvedPath.substr(0, root.size()) != root)
        return false;
    // The prefix must end at a separator: with root /media/cd, /media/cd/a is on the disc but
    // /media/cd2 is not.
    return resolvedPath.size() == root.size() || root == "/" || resolvedPath[root.size()] == '/';
}

bool LinkStaysOnDisc(const DiscBounds& disc, const std::string& path) {
    const std::string target = Resolved(path);
    return !target.empty() && IsOnDisc(disc, target);
}

bool PathStaysOnDisc(const DiscBounds& disc, const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::string current = absolute ? std::string(1, '/') : Resolved(".");
    if (current.empty())
        return true;
    // Walks the path a level at a time, as the system resolves it, and looks at each link met.
    size_t pos = 0;
    while (pos < path.size()) {
        size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        const std::string_view part = std::string_view(path).substr(pos, end - pos);
        size_t next = end;
        while (next < path.size() && path[next] == '/')
            ++next;
        const bool last = next >= path.size();
        pos = next;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            const size_t slash = current.rfind('/');
            current.resize(slash == 0 ? 1 : slash);
            continue;
        }
        // current is already free of links, so only the last component of entry can be one, and
        // lstat looks at it without following it.
        const std::string entry = Join(current, part);
        struct stat st;
        if (lstat(entry.c_str(), &st) != 0)
            return true;
        if (!S_ISLNK(st.st_mode)) {
            current = entry;
            continue;
        }
        const std::string target = Resolved(entry);
        if (target.empty())
            return true;
        // A link lying off the disc may lead anywhere while it is only on the way; as the last
        // component it must end on the disc too.
        if ((last || IsOnDisc(disc, entry)) && !IsOnDisc(disc, target))
            return false;
        current = target;
    }
    return true;
}
