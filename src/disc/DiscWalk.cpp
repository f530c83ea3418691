/*
 * Walks a folder tree with a stack of pending relative paths instead of recursion. For each folder
 * it opens, it passes the sorted visible names to the visitor first, then the folder's entries one
 * by one. Entries are examined relative to the descriptor that the listing left open, while links
 * are also judged by full path against bounds found once at the start. Sub-folders and links that
 * stay on the disc are not passed as entries.
 */
#include "disc/DiscWalk.h"

#include "disc/DirectoryListing.h"
#include "disc/DiscBounds.h"
#include "launch/ProgramType.h"
#include "system/FileDescriptor.h"
#include "system/ReadFolder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The disc folder is the empty string, so its entries get "name" and not "/name".
std::string Joined(const std::string& folder, std::string_view name) {
    return folder.empty() ? std::string(name) : folder + "/" + std::string(name);
}

std::string ReadLinkText(int dirFd, const char* name) {
    // readlinkat writes no terminating zero, so the returned length alone says where the text
    // ends. A failed call gives an empty string.
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = readlinkat(dirFd, name, buffer.data(), buffer.size());
    if (n < 0)
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

// Given a null buffer, realpath allocates the result with malloc, hence the deleter. Empty means
// that the path leads to nothing reachable, which the walk uses to tell LinkNowhere from
// LinkOffDisc.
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

// Leaves `kind` untouched when it returns false, so a regular file keeps the default, File.
bool SpecialKind(mode_t mode, WalkedEntry::Kind& kind) {
    if (S_ISFIFO(mode))
        kind = WalkedEntry::Kind::Fifo;
    else if (S_ISCHR(mode))
        kind = WalkedEntry::Kind::CharDevice;
    else if (S_ISBLK(mode))
        kind = WalkedEntry::Kind::BlockDevice;
    else if (S_ISSOCK(mode))
        kind = WalkedEntry::Kind::Socket;
    else
        return false;
    return true;
}

} // namespace

void WalkFolderDisc(const std::string& appFolder, const DiscWalkVisitor& visit) {
    const DiscBounds bounds = FindDiscBounds(appFolder);
    std::string root = appFolder;
    // Keeps the paths built below to one separator; a root of "/" alone is kept, not emptied.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    // Folders still to look at, relative to the disc folder; the last is looked at next.
    std::vector<std::string> pending = {""};
    while (!pending.empty()) {
        const std::string rel = std::move(pending.back());
        pending.pop_back();
        const std::string full = rel.empty() ? root : root + "/" + rel;
        std::vector<std::string> names;
        int opened = -1;
        // The disc folder may be reached through a link; the folders below it were seen as
        // folders, not links.
        const int err = ForEachFolderName(
            full,
            [&](const FolderName& e) {
                if (!IsHiddenName(e.name))
                    names.emplace_back(e.name);
                return true;
            },
            !rel.empty(), &opened);
        const FileDescriptor folder(opened);
        // A failure on the disc folder itself is not passed on. A folder that was opened but
        // failed while being listed is reported here and still visited with the names gathered.
        if (err != 0 && !rel.empty())
            visit.unreadable(rel, err);
        if (!folder.ok())
            continue;
        const int fd = folder.get();
        std::sort(names.begin(), names.end(), NameLess);
        visit.folder(rel, names);

        // Collected in name order and pushed in reverse: with a, b and c the stack ends in c, b,
        // a, so a is taken next and its own sub-folders go on top of b.
        std::vector<std::string> folders;
        for (const std::string& name : names) {
            struct stat st {};
            // Without following links, a link to a folder is never queued, so links cannot make
            // the walk loop. An entry that cannot be examined is skipped silently.
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            WalkedEntry entry;
            entry.rel = Joined(rel, name);
            if (S_ISDIR(st.st_mode)) {
                folders.push_back(entry.rel);
                continue;
            }
            if (S_ISLNK(st.st_mode)) {
                const std::string path = full + "/" + name;
                if (LinkStaysOnDisc(bounds, path))
                    continue; // what it leads to lies on the disc and is looked at there
                entry.linkTarget = ReadLinkText(fd, name.c_str());
                entry.resolved = ResolvedPath(path);
                entry.kind = entry.resolved.empty() ? WalkedEntry::Kind::LinkNowhere
                                                    : WalkedEntry::Kind::LinkOffDisc;
            } else if (!SpecialKind(st.st_mode, entry.kind)) {
                if (!S_ISREG(st.st_mode))
                    continue;
                entry.size = static_cast<std::uint64_t>(st.st_size);
                // The execute bits (owner, group or others) are tested first, so that a file
                // without them is never opened.
                entry.startsAsProgram = (st.st_mode & 0111) != 0 &&
                                        StartsAsProgram(name, st.st_mode, Head(fd, name.c_str()));
            }
            visit.entry(entry);
        }
        // Looked at in name order: the first sub-folder next.
        pending.insert(pending.end(), folders.rbegin(), folders.rend());
    }
}
