#pragma once

#include "disc/DiscRoot.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class DiscImage;

// Where the disc is: its folder (AppFolder) and its configuration file.
struct DiscLocation {
    DiscLocation() = default;
    DiscLocation(std::string folder, std::filesystem::path config)
        : appFolder(std::move(folder)), configFile(std::move(config)) {}

    std::string appFolder;            // native, always ends with "/" (the root stays "/")
    std::filesystem::path configFile; // the .ini that start-up reads
    // For a disc image: the opened image; appFolder and configFile are then the image's path
    // followed by '/' and the paths inside it (see ImageAppFolder).
    std::shared_ptr<const DiscImage> image;
    std::string innerFolder; // the disc folder inside the image ("" for its root)
    bool operator==(const DiscLocation&) const = default;
};

struct DiscLocationResult {
    std::optional<DiscLocation> location; // set on success
    std::string error;                    // one sentence for the user when not
    bool lookAtMedia = false; // no argument, and no disc configuration beside the executable
};

// The running executable's own path (from /proc/self/exe); nullopt when it cannot be read.
std::optional<std::filesystem::path> RunningExecutable();

// Finds the disc for the executable at `executable` and the optional command-line argument:
// - no argument: the executable's folder searched as a disc root (FindConfigurationInRoot).
//   When it holds no configuration at all, lookAtMedia is set; when it holds several .ini files
//   with an INIT section, the executable's name without extension plus ".ini", so that
//   start-up reports the missing file as it always did;
// - a regular file with an ISO 9660 or UDF signature, whatever its name, or named ".iso": that disc
//   image, opened and searched as a disc root; an image that cannot be read, or holds no
//   configuration, is an error naming the image;
// - another file D/Name.ext that is the disc's launcher or its .ini (named ".exe" or ".ini" in
//   any letter case, or a Windows program by content, starting "MZ"): folder D, D/Name.ini;
//   any other file is an error that says what was expected;
// - a folder D: D searched as a disc root; when nothing fits, the error says what was looked
//   for there.
// The .ini's name is matched without regard to letter case when the exact name is missing.
// An argument that does not exist, is empty or is too long for the system is an error; a
// relative argument longer than the system's path limit is resolved from the current folder
// one component at a time.
DiscLocationResult LocateDisc(const std::filesystem::path& executable,
                              const std::optional<std::filesystem::path>& argument);

// The same for the running executable; an error when its path cannot be read.
DiscLocationResult LocateDisc(const std::optional<std::filesystem::path>& argument);

// The disc whose root is `root`, searched with the launcher's own name `ownName`; the error
// says what was looked for when nothing fits.
DiscLocationResult LocateDiscInRoot(const std::filesystem::path& root, const std::string& ownName);

// The disc in the disc image `file`, found in the image's root by the same rules.
DiscLocationResult LocateDiscInImage(const std::filesystem::path& file, const std::string& ownName);

// The disc folder and configuration file of a configuration found in `root`: the folder is
// the one that holds the .ini.
DiscLocation LocationInRoot(const std::filesystem::path& root, const RootConfiguration& found);

// The sentence for a root where no rule found a configuration.
std::string NoConfigurationMessage(const std::filesystem::path& root, const RootSearch& search);
