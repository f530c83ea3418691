#include "startup/CheckDiscFiles.h"

#include "disc/DirectoryListing.h"
#include "disc/DiscBounds.h"
#include "image/DiscImage.h"
#include "launch/ProgramType.h"
#include "system/CaseFold.h"
#include "system/DisplayText.h"
#include "system/FileDescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t kFourGiB = std::uint64_t{4} << 30;

bool ValidUtf8(std::string_view name) {
    return DisplayText(name) == name;
}

// UTF-16 code units of a name; its bytes when it is not UTF-8.
std::size_t Utf16Length(std::string_view name) {
    if (!ValidUtf8(name))
        return name.size();
    std::size_t units = 0;
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units;
}

std::string Joined(const std::string& folder, std::string_view name) {
    return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

std::string Quoted(std::string_view bytes) {
    return "\"" + EscapeName(bytes) + "\"";
}

// The checks of names that hold for every disc: UTF-8, and letter case within one folder.
// `names` are the visible entries of the folder `rel` (relative to the disc folder).
void CheckNames(const std::string& rel, const std::vector<std::string>& names, bool joliet,
                Findings& findings) {
    std::map<std::string, std::vector<std::string>> byFold;
    for (const std::string& name : names) {
        // Most names are plain ASCII: nothing to decode.
        const bool ascii = std::all_of(name.begin(), name.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        const bool valid = ascii || ValidUtf8(name);
        if (!valid)
            findings.Warning(EscapeName(Joined(rel, name)),
                             "The name is not valid UTF-8: the launcher lists it with "
                             "replacement characters (written here with \\xNN for each such "
                             "byte).");
        if (joliet && name.size() > kJolietNameLimit && Utf16Length(name) > kJolietNameLimit)
            findings.Warning(EscapeName(Joined(rel, name)),
                             "The name has " + std::to_string(Utf16Length(name)) +
                                 " characters: Joliet names hold at most " +
                                 std::to_string(kJolietNameLimit) +
                                 ", so an ISO 9660 image with Joliet names cannot hold "
                                 "it as it is.");
        byFold[CaseFold(name)].push_back(name);
    }
    for (auto& [fold, same] : byFold) {
        if (same.size() < 2)
            continue;
        std::sort(same.begin(), same.end());
        std::string list;
        for (std::size_t i = 0; i < same.size(); ++i)
            list += (i == 0 ? "" : i + 1 == same.size() ? " and " : ", ") + Quoted(same[i]);
        findings.Warning(EscapeName(Joined(rel, same.front())),
                         "The names " + list +
                             " differ only in letter case: a system that ignores letter case "
                             "reaches only one of them, and where the launcher looks a name up "
                             "without regard to letter case it takes " +
                             Quoted(same.front()) + ".");
    }
}

const char* SpecialKind(mode_t mode) {
    if (S_ISFIFO(mode))
        return "a FIFO (named pipe)";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return nullptr;
}

std::string ReadLinkText(int dirFd, const char* name) {
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = readlinkat(dirFd, name, buffer.data(), buffer.size());
    if (n < 0)
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

std::string ResolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

// The first bytes of a regular file opened in the folder, without following a link and
// without waiting on a pipe.
std::string Head(int dirFd, const char* name) {
    FileDescriptor fd(
        openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return {};
    char head[4] = {};
    const ssize_t n = pread(fd.get(), head, sizeof head, 0);
    return n > 0 ? std::string(head, static_cast<std::size_t>(n)) : std::string();
}

const char* kProgramText =
    "The file would be started as a program when opened (its name says program, it has an "
    "execute bit and it begins like a program); every other file opens with the desktop's "
    "program for its type.";

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

} // namespace

void CheckFolderDiscFiles(const std::string& appFolder, Findings& findings) {
    const DiscBounds bounds = FindDiscBounds(appFolder);
    std::string root = appFolder;
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // Folders still to look at, relative to the disc folder; the last is looked at next.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string rel = std::move(pending.back());
        pending.pop_back();
        const std::string full = rel.empty() ? root : root + "/" + rel;
        // The disc folder may be reached through a link; the folders below it were seen as
        // folders, not links.
        const int fd =
            open(full.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (rel.empty() ? 0 : O_NOFOLLOW));
        if (fd < 0) {
            if (!rel.empty())
                findings.Warning(EscapeName(rel), std::string("The folder cannot be read (") +
                                                      std::strerror(errno) + ").");
            continue;
        }
        std::unique_ptr<DIR, DirCloser> dir(fdopendir(fd));
        if (!dir) {
            close(fd);
            continue;
        }
        std::vector<std::string> names;
        while (const dirent* e = readdir(dir.get())) {
            if (e->d_name[0] != '.')
                names.emplace_back(e->d_name);
        }
        std::sort(names.begin(), names.end(), NameLess);
        CheckNames(rel, names, true, findings);

        std::vector<std::string> folders;
        for (const std::string& name : names) {
            const auto where = [&] { return EscapeName(Joined(rel, name)); };
            struct stat st {};
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                folders.push_back(Joined(rel, name));
            } else if (S_ISLNK(st.st_mode)) {
                const std::string path = full + "/" + name;
                if (LinkStaysOnDisc(bounds, path))
                    continue; // what it leads to lies on the disc and is looked at there
                const std::string target = ReadLinkText(fd, name.c_str());
                const std::string resolved = ResolvedPath(path);
                if (resolved.empty())
                    findings.Warning(where(), "The symbolic link leads nowhere (its target is " +
                                                  Quoted(target) +
                                                  "): the launcher leaves it out.");
                else
                    findings.Warning(where(), "The symbolic link leads off the disc, to " +
                                                  Quoted(resolved) + " (its target is " +
                                                  Quoted(target) +
                                                  "): the launcher neither lists, opens, runs nor "
                                                  "copies it.");
            } else if (const char* kind = SpecialKind(st.st_mode)) {
                findings.Warning(where(), std::string("The entry is ") + kind +
                                              ", not a file: the launcher leaves it out.");
            } else if (S_ISREG(st.st_mode)) {
                if (static_cast<std::uint64_t>(st.st_size) >= kFourGiB)
                    findings.Warning(where(), "The file has " + std::to_string(st.st_size) +
                                                  " bytes: an ISO 9660 image holds files of 4 GiB "
                                                  "or more only in several extents, which many "
                                                  "systems cannot read.");
                if ((st.st_mode & 0111) != 0 &&
                    StartsAsProgram(name, st.st_mode, Head(fd, name.c_str())))
                    findings.Warning(where(), kProgramText);
            }
        }
        // Looked at in name order: the first sub-folder next.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}

void CheckImageDiscFiles(const DiscImage& image, const std::string& innerFolder,
                         Findings& findings) {
    const ImageIndex& index = image.Index();
    const auto start = innerFolder.empty() ? std::optional<std::uint32_t>(ImageIndex::kRoot)
                                           : index.FindExact(innerFolder);
    if (!start)
        return;
    std::vector<std::pair<std::uint32_t, std::string>> pending = {{*start, ""}};
    while (!pending.empty()) {
        const auto [folder, rel] = std::move(pending.back());
        pending.pop_back();
        const ImageChildren f = index.Children(folder);
        // A folder left unread when the image opened is read now; damage found there is the
        // image's, and what lies below it is unknown.
        if (index.At(folder).unread && !image.TreeError().empty()) {
            findings.Error(EscapeName(rel), image.TreeError());
            continue;
        }
        std::vector<std::uint32_t> children;
        for (std::uint32_t c = f.first; c < f.first + f.count; ++c)
            if (!index.Name(c).starts_with("."))
                children.push_back(c);
        std::sort(children.begin(), children.end(), [&](std::uint32_t a, std::uint32_t b) {
            return NameLess(index.Name(a), index.Name(b));
        });
        std::vector<std::string> names;
        for (const std::uint32_t c : children)
            names.emplace_back(index.Name(c));
        CheckNames(rel, names, false, findings);

        std::vector<std::pair<std::uint32_t, std::string>> folders;
        for (const std::uint32_t c : children) {
            const ImageEntry& e = index.At(c);
            const auto where = [&] { return EscapeName(Joined(rel, index.Name(c))); };
            if (e.kind == ImageEntryKind::Folder) {
                folders.emplace_back(c, Joined(rel, index.Name(c)));
            } else if (e.kind == ImageEntryKind::Link) {
                if (!index.Resolve(c))
                    findings.Warning(where(), "The symbolic link leads nowhere in the image (its "
                                              "target is " +
                                                  Quoted(index.LinkTarget(c)) +
                                                  "): the launcher leaves it out.");
            } else if ((e.mode & 0111) != 0) {
                std::string head;
                std::string error;
                image.ReadFile(
                    c,
                    [&](const char* data, std::size_t size) {
                        head.append(data, std::min<std::size_t>(size, 4 - head.size()));
                        return head.size() < 4;
                    },
                    error);
                if (StartsAsProgram(std::string(index.Name(c)), e.mode, head))
                    findings.Warning(where(), kProgramText);
            }
        }
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}
