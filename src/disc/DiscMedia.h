#pragma once

#include "disc/DiscLocation.h"
#include "system/DriveKind.h"

#include <string>
#include <string_view>
#include <vector>

// A mounted medium that holds a disc.
struct DiscMedium {
    std::string volumeName; // the mount point's last component (the volume's label where the
                            // desktop mounts media), with the mount point added when two
                            // media share a name
    std::string mountPoint;
    DiscLocation location;
    bool operator==(const DiscMedium&) const = default;
};

// Whether a line of the mount table is a removable or optical medium: anything mounted below
// /media or /run/media, and CD, DVD and memory-stick file systems (iso9660, udf, vfat, exfat,
// ntfs, hfsplus and the like) mounted anywhere but the system's own folders (/boot, /efi,
// /proc, /sys, /dev, /run).
bool IsMediaMount(const MountEntry& mount);

// The media of a mount table (text in the format of /proc/self/mounts) whose root holds a disc
// configuration by the root rules (FindConfigurationInRoot with `ownName`), in table order,
// each mount point once.
std::vector<DiscMedium> FindDiscMedia(std::string_view mountTable, const std::string& ownName);
