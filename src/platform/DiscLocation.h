#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where the disc is: its folder (AppFolder) and its configuration file.
struct DiscLocation {
    std::string appFolder;            // native, always ends with "/" (the root stays "/")
    std::filesystem::path configFile; // the .ini that start-up reads
    bool operator==(const DiscLocation&) const = default;
};

struct DiscLocationResult {
    std::optional<DiscLocation> location; // set on success
    std::string error;                    // one sentence for the user when not
};

// The running executable's own path (from /proc/self/exe); nullopt when it cannot be read.
std::optional<std::filesystem::path> RunningExecutable();

// Finds the disc for the executable at `executable` and the optional command-line argument:
// - no argument: the executable's folder, and its name without extension plus ".ini";
// - a file D/Name.ext (the disc's launcher or its .ini): folder D, D/Name.ini;
// - a folder D: D/<own name>.ini when D holds it; otherwise the single .ini file in D that has
//   an INIT section; when there is none or more than one, D/<own name>.ini all the same, so
//   that start-up reports the missing file.
// The .ini's name is matched without regard to letter case when the exact name is missing.
// An argument that does not exist is an error.
DiscLocationResult LocateDisc(const std::filesystem::path& executable,
                              const std::optional<std::filesystem::path>& argument);

// The same for the running executable; an error when its path cannot be read.
DiscLocationResult LocateDisc(const std::optional<std::filesystem::path>& argument);
