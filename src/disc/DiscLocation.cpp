#include "disc/DiscLocation.h"

#include "system/FileDescriptor.h"

#include "disc/DiscAccess.h"
#include "disc/ImageDisc.h"
#include "image/DiscImage.h"
#include "system/DiscPath.h"
#include "system/OpenedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An absolute form of a path the user typed: "." components and trailing separators go;
// ".." is resolved through the file system, since a link may lie before it.
std::filesystem::path AbsoluteFolderPath(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    if (ec)
        abs = p;
    for (const auto& part : abs) {
        if (part == "..") {
            const std::filesystem::path canonical = std::filesystem::weakly_canonical(abs, ec);
            return ec ? abs : canonical;
        }
    }
    abs = abs.lexically_normal();
    if (abs.has_relative_path() && !abs.has_filename())
        abs = abs.parent_path(); // "D/" -> "D"
    return abs;
}

// The real absolute path of a path that the system refuses whole as too long: walked one
// component at a time from an opened folder, then read back from the opened result. nullopt
// with the system's error when a component cannot be opened, or ENAMETOOLONG when the result
// is itself longer than the system's limit.
std::optional<std::filesystem::path> ResolveLongPath(const std::filesystem::path& p, int& error) {
    FileDescriptor fd(open(p.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    error = errno;
    if (fd.get() < 0)
        return std::nullopt;
    for (const auto& part : p) {
        if (part.empty() || part == "." || part == "/")
            continue;
        const int next = openat(fd.get(), part.c_str(), O_PATH | O_CLOEXEC);
        if (next < 0) {
            error = errno;
            return std::nullopt;
        }
        fd.reset(next);
    }
    const std::string link = "/proc/self/fd/" + std::to_string(fd.get());
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
    error = ENAMETOOLONG;
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || buffer[0] != '/')
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return std::filesystem::path(buffer);
}

std::string FolderText(const std::filesystem::path& folder) {
    std::string text = folder.native();
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

std::string Stem(const std::filesystem::path& file) {
    return file.stem().native();
}

// D/<name>.ini, found without regard to letter case when the exact name is missing.
std::filesystem::path ConfigFileIn(const std::filesystem::path& folder, const std::string& name) {
    const std::string fileName = name + ".ini";
    const auto found = FindEntryIgnoringCase(folder, fileName);
    return folder / (found ? *found : fileName);
}

DiscLocation InFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
    return DiscLocation{FolderText(folder), file};
}

std::string LowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().native();
    for (char& c : ext)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return ext;
}

// Whether the file's name says disc image (".iso" in any letter case): such a file is never
// taken for a disc's launcher, so that a broken image is told as one.
bool NamedAsImage(const std::filesystem::path& file) {
    return LowerExtension(file) == ".iso";
}

// Whether a regular file's content starts like a Windows program ("MZ"). Opened without
// blocking, so that a file swapped for a FIFO meanwhile cannot hang the start.
bool StartsLikeWindowsProgram(const std::filesystem::path& file) {
    FileDescriptor fd(open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    char head[2] = {};
    return pread(fd.get(), head, sizeof head, 0) == 2 && head[0] == 'M' && head[1] == 'Z';
}

// A file argument that is not a disc image stands for its disc's launcher or .ini file: a
// name ending in ".exe" or ".ini" (any letter case), or a Windows program by its content.
bool IsLauncherOrIni(const std::filesystem::path& file) {
    const std::string ext = LowerExtension(file);
    return ext == ".exe" || ext == ".ini" || StartsLikeWindowsProgram(file);
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

constexpr const char* kTooLong =
    "The disc folder or file given on the command line has a path too long for the system.";

} // namespace

std::optional<std::filesystem::path> RunningExecutable() {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return std::nullopt;
    buffer.resize(static_cast<std::size_t>(n));
    return std::filesystem::path(buffer);
}

DiscLocation LocationInRoot(const std::filesystem::path& root, const RootConfiguration& found) {
    const std::filesystem::path folder = found.folder.empty() ? root : root / found.folder;
    return InFolder(folder, folder / found.iniName);
}

std::string NoConfigurationMessage(const std::filesystem::path& root, const RootSearch& search) {
    std::string text = "QV_Resources found no disc configuration in the folder " +
                       Quoted(root.string()) + ". It looked for " + Quoted(search.ownIni);
    if (search.autorunIni.empty())
        text += ", for an autorun.inf that names a program";
    else
        text += ", for " + Quoted(search.autorunIni) + " (named after the program that " +
                "autorun.inf starts)";
    text += " and for a single .ini file with an [INIT] section.";
    if (search.iniCandidates > 0)
        text += " Of the " + std::to_string(search.iniCandidates) +
                " .ini files there it looked only at the first " +
                std::to_string(kMaxIniCandidates) + " in name order.";
    if (!search.initFiles.empty()) {
        constexpr std::size_t kNamed = 5;
        text += " It found more than one such file: ";
        for (std::size_t i = 0; i < search.initFiles.size() && i < kNamed; ++i)
            text += (i ? ", " : "") + Quoted(search.initFiles[i]);
        if (search.initFiles.size() > kNamed)
            text += " and " + std::to_string(search.initFiles.size() - kNamed) + " more";
        text += ".";
    }
    const std::vector<std::string>& off = search.iniLinksOffDisc;
    for (std::size_t i = 0; i < off.size(); ++i)
        text += (i == 0 ? " " : i + 1 == off.size() ? " and " : ", ") + Quoted(off[i]);
    if (!off.empty())
        text += off.size() == 1 ? " is there, but it leads off the disc through a symbolic link, "
                                  "which the launcher does not follow."
                                : " are there, but they lead off the disc through symbolic "
                                  "links, which the launcher does not follow.";
    return text;
}

namespace {

DiscLocationResult LocateDiscInOpenImage(std::shared_ptr<const DiscImage> image,
                                         const std::filesystem::path& file,
                                         const std::string& ownName) {
    const RootSearch search = FindConfigurationInRoot(ImageRootView(image), ownName);
    if (!search.found) {
        std::string text = NoConfigurationMessage(file, search);
        const std::string folderWords = "in the folder ";
        text.replace(text.find(folderWords), folderWords.size(), "in the disc image ");
        return {std::nullopt, text};
    }
    DiscLocation location;
    location.innerFolder = search.found->folder;
    location.appFolder = ImageAppFolder(file, location.innerFolder);
    location.configFile = location.appFolder + search.found->iniName;
    location.image = std::move(image);
    return {std::move(location), {}};
}

} // namespace

DiscLocationResult LocateDiscInImage(const std::filesystem::path& file,
                                     const std::string& ownName) {
    std::string error;
    std::shared_ptr<const DiscImage> image = DiscImage::Open(file, error);
    if (!image)
        return {std::nullopt, error};
    return LocateDiscInOpenImage(std::move(image), file, ownName);
}

DiscLocationResult LocateDiscInRoot(const std::filesystem::path& root, const std::string& ownName) {
    const RootSearch search = FindConfigurationInRoot(FolderRootView(root), ownName);
    if (search.found)
        return {LocationInRoot(root, *search.found), {}};
    return {std::nullopt, NoConfigurationMessage(root, search)};
}

DiscLocationResult LocateDisc(const std::filesystem::path& executable,
                              const std::optional<std::filesystem::path>& argument) {
    const std::string ownName = Stem(executable);
    if (!argument) {
        const std::filesystem::path folder = executable.parent_path();
        const RootSearch search = FindConfigurationInRoot(FolderRootView(folder), ownName);
        if (search.found)
            return {LocationInRoot(folder, *search.found), {}};
        if (!search.initFiles.empty())
            return {InFolder(folder, ConfigFileIn(folder, ownName)), {}};
        DiscLocationResult none;
        none.lookAtMedia = true;
        return none;
    }
    if (argument->empty())
        return {std::nullopt, "The disc folder or file given on the command line is empty."};

    // The argument is looked up once, without opening what it names (no FIFO or device is ever
    // opened): its type comes with the look-up, and a disc image is opened for reading from it.
    std::filesystem::path given;
    struct stat st {};
    FileDescriptor at(open(argument->c_str(), O_PATH | O_CLOEXEC));
    if (at.ok() && AttributesOfOpened(at.get(), st)) {
        given = AbsoluteFolderPath(*argument);
        // A short argument in a deep current folder: its full path, which every later step
        // uses, is more than the system takes.
        if (given.native().size() >= PATH_MAX)
            return {std::nullopt, kTooLong};
    } else {
        int error = errno;
        std::optional<std::filesystem::path> resolved;
        if (error == ENAMETOOLONG) {
            resolved = ResolveLongPath(*argument, error);
            if (resolved) {
                at.reset(open(resolved->c_str(), O_PATH | O_CLOEXEC));
                if (!at.ok() || !AttributesOfOpened(at.get(), st)) {
                    error = errno;
                    resolved.reset();
                }
            }
        }
        if (!resolved && error == ENAMETOOLONG)
            return {std::nullopt, kTooLong};
        if (!resolved)
            return {std::nullopt, "The disc folder or file \"" + argument->string() +
                                      "\" does not exist or cannot be reached."};
        given = *resolved;
    }
    if (S_ISREG(st.st_mode)) {
        // Opened at once as an image when it carries a signature, so that its first blocks are
        // read once.
        std::string error;
        bool notAnImage = false;
        std::shared_ptr<const DiscImage> image =
            DiscImage::Open(given, error, DiscImage::IsoIndexing::Direct, &notAnImage, at.get());
        if (image)
            return LocateDiscInOpenImage(std::move(image), given, ownName);
        if (!notAnImage || NamedAsImage(given))
            return {std::nullopt, error};
    }
    if (!S_ISDIR(st.st_mode)) {
        if (!IsLauncherOrIni(given))
            return {std::nullopt, "QV_Resources cannot open " + Quoted(argument->string()) +
                                      ": it expects a disc folder, a disc image (.iso), or the "
                                      "disc's launcher (.exe) or .ini file."};
        const std::filesystem::path folder = given.parent_path();
        return {InFolder(folder, ConfigFileIn(folder, Stem(given))), {}};
    }
    return LocateDiscInRoot(given, ownName);
}

DiscLocationResult LocateDisc(const std::optional<std::filesystem::path>& argument) {
    const std::optional<std::filesystem::path> exe = RunningExecutable();
    if (!exe)
        return {std::nullopt, "The launcher cannot find the path of its own program file."};
    return LocateDisc(*exe, argument);
}
