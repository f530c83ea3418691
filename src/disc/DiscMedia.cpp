/*
 * Turns the mount table into the list of mounted media that hold a disc configuration. Each entry
 * passes the IsMediaMount filter, then its root is searched, and only a root with a configuration
 * is kept. Names are settled in a second pass, since a clash shows only once the list is complete.
 */
#include "disc/DiscMedia.h"

#include "system/DriveKind.h"

#include <algorithm>
#include <array>

namespace {

// Whether `path` is `folder` or lies below it.
bool Below(std::string_view folder, std::string_view path) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

bool MediaFileSystem(const std::string& fsType) {
    static constexpr std::array kinds{"iso9660", "udf",  "vfat",       "msdos",
                                      "exfat",   "ntfs", "ntfs3",      "fuseblk",
                                      "hfsplus", "hfs",  "fuse.udisks"};
    return std::find(kinds.begin(), kinds.end(), fsType) != kinds.end();
}

std::string LastComponent(const std::string& mountPoint) {
    const std::size_t slash = mountPoint.rfind('/');
    const std::string last = slash == std::string::npos ? mountPoint : mountPoint.substr(slash + 1);
    // The root "/" has nothing after its slash, so it keeps its whole path as the name.
    return last.empty() ? mountPoint : last;
}

} // namespace

bool IsMediaMount(const MountEntry& mount) {
    const std::string& p = mount.mountPoint;
    if (p.empty() || p[0] != '/')
        return false;
    // Must come before the system folders below: /run/media/x also lies under /run and would be
    // turned away there.
    if (Below("/media", p) || Below("/run/media", p))
        return p != "/media" && p != "/run/media";
    for (const char* system : {"/boot", "/efi", "/proc", "/sys", "/dev", "/run"})
        if (Below(system, p))
            return false;
    return MediaFileSystem(mount.fsType);
}

std::vector<DiscMedium> FindDiscMedia(std::string_view mountTable, const std::string& ownName) {
    std::vector<DiscMedium> media;
    for (const MountEntry& mount : ParseMountTable(mountTable)) {
        if (!IsMediaMount(mount))
            continue;
        const bool seen = std::any_of(media.begin(), media.end(), [&](const DiscMedium& m) {
            return m.mountPoint == mount.mountPoint;
        });
        if (seen)
            continue;
        const RootSearch search =
            FindConfigurationInRoot(FolderRootView(mount.mountPoint), ownName);
        if (search.found)
            media.push_back({LastComponent(mount.mountPoint), mount.mountPoint,
                             LocationInRoot(mount.mountPoint, *search.found)});
    }
    for (DiscMedium& m : media) {
        // Compares names taken afresh from the mount points, not volumeName, which this loop
        // changes: with /media/a/CD and /media/b/CD, the first becomes "CD (/media/a/CD)", and the
        // second would then look unique.
        const auto same = std::count_if(media.begin(), media.end(), [&](const DiscMedium& o) {
            return LastComponent(o.mountPoint) == LastComponent(m.mountPoint);
        });
        if (same > 1)
            m.volumeName = LastComponent(m.mountPoint) + " (" + m.mountPoint + ")";
    }
    return media;
}
