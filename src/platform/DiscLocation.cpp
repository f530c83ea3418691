/*
 * Works out which folder is the disc and which .ini configures it, from the running program's path
 * and an optional command-line argument. The one-argument LocateDisc reads the program's path and
 * passes it to the other overload, which picks the case: no argument, a file, or a folder. In each
 * case the .ini path is built by ConfigFileIn, and a folder without the program's own .ini is
 * searched by ConfigFilesIn. A successful result does not promise that the .ini exists, only where
 * it is expected.
 */
#include "platform/DiscLocation.h"

#include "platform/CaseFold.h"
#include "platform/DirectoryEntry.h"
#include "platform/DiscPath.h"
#include "platform/IniFile.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

// An absolute form of a path the user typed: "." components and trailing separators go;
// ".." is resolved through the file system, since a link may lie before it.
std::filesystem::path AbsoluteFolderPath(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    if (ec)
        abs = p;
    // One ".." anywhere hands the whole path to the file system. If /a/link leads to /x/y, then
    // /a/link/../d is /x/d, while dropping components by text alone would give /a/d.
    for (const auto& part : abs) {
        if (part == "..") {
            const std::filesystem::path canonical = std::filesystem::weakly_canonical(abs, ec);
            return ec ? abs : canonical;
        }
    }
    abs = abs.lexically_normal();
    // The root "/" has no relative part, so it is kept as it is.
    if (abs.has_relative_path() && !abs.has_filename())
        abs = abs.parent_path(); // "D/" -> "D"
    return abs;
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.native();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

// Only the last extension goes: "Menu.v2.exe" gives "Menu.v2".
std::string Stem(const std::filesystem::path& file) {
    return file.stem().native();
}

// D/<name>.ini, found without regard to letter case when the exact name is missing.
std::filesystem::path ConfigFileIn(const std::filesystem::path& folder, const std::string& name) {
    const std::string fileName = name + ".ini";
    const auto found = FindEntryIgnoringCase(folder, fileName);
    return folder / (found ? *found : fileName);
}

// The length test comes first because front() needs a character and size() - 4 would wrap below
// zero for shorter names. The shortest name accepted has five characters, such as "a.ini".
bool IsIniName(const std::string& name) {
    return name.size() > 4 && name.front() != '.' &&
           CaseFold(name.substr(name.size() - 4)) == ".ini";
}

// The visible .ini files of `folder` that have an INIT section.
std::vector<std::filesystem::path> ConfigFilesIn(const std::filesystem::path& folder) {
    // The order is that of readdir, not sorted, so a caller may rely on the count but not on which
    // file comes first. A folder that cannot be opened gives an empty list.
    std::vector<std::filesystem::path> found;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    IniReader reader;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsIniName(name))
            continue;
        const std::filesystem::path file = folder / name;
        struct stat st {};
        // stat follows links, so a link to an ordinary .ini file counts. The section test comes
        // last and reads only regular files.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && reader.HasSection(file, "INIT"))
            found.push_back(file);
    }
    closedir(dir);
    return found;
}

DiscLocation InFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
    return DiscLocation{FolderText(folder), file};
}

} // namespace

std::optional<std::filesystem::path> RunningExecutable() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink adds no terminating zero and cuts a long path without an error. A completely filled
    // buffer may therefore hold a cut path and is treated as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return std::filesystem::path(buffer);
}

DiscLocationResult LocateDisc(const std::filesystem::path& executable,
                              const std::optional<std::filesystem::path>& argument) {
    const std::string ownName = Stem(executable);
    if (!argument) {
        const std::filesystem::path folder = executable.parent_path();
        return {InFolder(folder, ConfigFileIn(folder, ownName)), {}};
    }
    if (argument->empty())
        return {std::nullopt, "The disc folder or file given on the command line is empty."};

    struct stat st {};
    if (stat(argument->c_str(), &st) != 0) {
        return {std::nullopt, "The disc folder or file \"" + argument->string() +
                                  "\" does not exist or cannot be reached."};
    }
    const std::filesystem::path given = AbsoluteFolderPath(*argument);
    if (!S_ISDIR(st.st_mode)) {
        const std::filesystem::path folder = given.parent_path();
        return {InFolder(folder, ConfigFileIn(folder, Stem(given))), {}};
    }

    const std::filesystem::path own = ConfigFileIn(given, ownName);
    if (DirectoryEntryExists(own))
        return {InFolder(given, own), {}};
    const std::vector<std::filesystem::path> candidates = ConfigFilesIn(given);
    // With two or more candidates there is no ground for choosing, so the program's own name is
    // used as if none had been found.
    if (candidates.size() == 1)
        return {InFolder(given, candidates.front()), {}};
    return {InFolder(given, own), {}};
}

DiscLocationResult LocateDisc(const std::optional<std::filesystem::path>& argument) {
    const std::optional<std::filesystem::path> exe = RunningExecutable();
    if (!exe)
        return {std::nullopt, "The launcher cannot find the path of its own program file."};
    return LocateDisc(*exe, argument);
}
