#pragma once

#include <string>
#include <string_view>
#include <vector>

// Drive kinds, with the values of the Windows drive-type query.
enum DriveKindValue : int {
    kDriveUnknown = 0,
    kDriveNoRoot = 1, // the root does not exist or is not valid
    kDriveRemovable = 2,
    kDriveFixed = 3,
    kDriveRemote = 4,
    kDriveCdRom = 5,
    kDriveRamDisk = 6,
};

// One line of the system's mount table.
struct MountEntry {
    std::string device;
    std::string mountPoint; // unescaped native path
    std::string fsType;
};

// Parses a mount table in the format of /proc/self/mounts (fstab-like lines; "\040" and the
// other octal escapes of names are decoded). Lines that do not have three fields are skipped.
std::vector<MountEntry> ParseMountTable(std::string_view text);

// The system's mount table as text; empty when it cannot be read.
std::string ReadMountTable();

// The kind of the drive that holds root. A relative (or empty) path has no drive: kind 1. For
// an absolute path, the nearest existing folder on the way to it decides: its mount point is
// the drive root, and the file system mounted there gives the kind (optical file systems are
// kind 5, network ones 4, memory ones 6, the rest 3). The second form takes the mount table as
// text, for tests.
int GetDriveKind(const std::string& root);
int GetDriveKind(const std::string& root, std::string_view mountTable);

// The mount point (drive root) of the nearest existing folder of an absolute path; empty for a
// relative path.
std::string DriveRootOf(const std::string& path, std::string_view mountTable);

// The mounted volumes a user can copy to, for the drive list of the folder picker: "/" first,
// then the other mount points that are folders, in table order, without the system's own
// pseudo file systems and without the mounts below /proc, /sys, /dev and /run (removable media
// under /run/media stay). A mount point mounted twice is listed once.
std::vector<std::string> MountedVolumes(std::string_view mountTable);
std::vector<std::string> MountedVolumes();
