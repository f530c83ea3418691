#include "disc/FolderLookups.h"

#include "system/CaseFold.h"
#include "system/DiscPath.h"
#include "system/ReadFolder.h"
#include "system/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

struct FolderLookups::Folder {
    FileDescriptor dir;  // opened without reading rights (O_PATH); -1 when it cannot be opened
    bool onDisc = false; // where it was opened lies on the disc
    enum class Listing { NotRead, Read, Failed } listing = Listing::NotRead;
    std::map<std::string, unsigned char> names; // once read: each name and its DT_ type
    std::map<std::string, mode_t> modes;        // the entries looked up (not following a link)
};

namespace {

// The name of `names` that equals `name` without regard to letter case, first in byte order.
std::optional<std::string> FirstFolding(const std::map<std::string, unsigned char>& names,
                                        const std::string& name) {
    const std::string wanted = CaseFold(name);
    for (const auto& [entry, type] : names) // in byte order
        if (FoldsTo(entry, wanted))
            return entry;
    return std::nullopt;
}

} // namespace

FolderLookups::FolderLookups(std::string appFolder, DiscBounds disc)
    : appFolder_(std::move(appFolder)), disc_(std::move(disc)) {}

FolderLookups::~FolderLookups() = default;

FolderLookups::Folder& FolderLookups::At(const std::string& relative) {
    std::unique_ptr<Folder>& slot = folders_[relative];
    if (slot)
        return *slot;
    slot = std::make_unique<Folder>();
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    // Links on the way are followed, as a path's are; where the folder turned out to be is
    // checked against the disc's bounds once, for every file read from it.
    if (relative.empty())
        slot->dir.reset(open(appFolder_.c_str(), kFlags));
    else
        slot->dir.reset(openat(At("").dir.get(), relative.c_str(), kFlags));
    slot->onDisc = slot->dir.ok() && IsOnDisc(disc_, OpenedPath(slot->dir.get()));
    return *slot;
}

std::optional<std::string> FolderLookups::FindIn(const std::string& relative,
                                                 const std::string& name) {
    int dir = -1;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        Folder& f = At(relative);
        if (f.listing == Folder::Listing::Read) {
            if (f.names.count(name))
                return name;
            return FirstFolding(f.names, name);
        }
        if (!f.dir.ok())
            return std::nullopt;
        dir = f.dir.get();
    }
    // The exact name first; the folder's listing only when it is missing.
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        const std::lock_guard<std::mutex> hold(mutex_);
        At(relative).modes[name] = st.st_mode;
        return name;
    }
    const std::lock_guard<std::mutex> hold(mutex_);
    Folder& f = At(relative);
    if (f.listing == Folder::Listing::NotRead) {
        const int err = ForEachFolderName(dir, [&](const FolderName& e) {
            f.names.emplace(e.name, e.type);
            return true;
        });
        f.listing = err == 0 ? Folder::Listing::Read : Folder::Listing::Failed;
        if (err != 0)
            f.names.clear();
    }
    // A folder that cannot be read holds no name that can be found.
    if (f.listing != Folder::Listing::Read)
        return std::nullopt;
    return FirstFolding(f.names, name);
}

std::string FolderLookups::Find(std::string_view relative) {
    const std::vector<std::string> parts = SplitDiscPath(relative);
    std::string result = appFolder_;
    std::string inside; // the path found so far, below the disc folder
    bool searching = true;
    for (const std::string& part : parts) {
        std::string piece = part;
        if (searching && part != "." && part != "..") {
            if (std::optional<std::string> found = FindIn(inside, part))
                piece = std::move(*found);
            else
                searching = false; // nothing below a missing folder can be found either
        }
        inside += inside.empty() ? piece : "/" + piece;
    }
    result += inside;
    if (!parts.empty() && (relative.back() == '\\' || relative.back() == '/'))
        result += '/';
    return result;
}

bool FolderLookups::Split(const std::string& path, std::string& folder, std::string& name) const {
    if (path.size() <= appFolder_.size() || path.compare(0, appFolder_.size(), appFolder_) != 0)
        return false;
    const std::string rest = path.substr(appFolder_.size());
    const std::size_t slash = rest.rfind('/');
    folder = slash == std::string::npos ? std::string() : rest.substr(0, slash);
    name = slash == std::string::npos ? rest : rest.substr(slash + 1);
    // Only plain names below the disc folder: "a//b" or "./x" are left to the path's own calls.
    return !name.empty() && name != "." && name != ".." && (folder.empty() || folder[0] != '/');
}

std::optional<bool> FolderLookups::HoldsFile(const std::string& path) {
    std::string folder, name;
    if (!Split(path, folder, name))
        return std::nullopt;
    int dir = -1;
    mode_t mode = 0;
    bool known = false;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        Folder& f = At(folder);
        if (!f.dir.ok())
            return false; // nothing can be found below it
        dir = f.dir.get();
        if (const auto m = f.modes.find(name); m != f.modes.end()) {
            mode = m->second;
            known = true;
        } else if (f.listing == Folder::Listing::Read) {
            const auto n = f.names.find(name);
            if (n == f.names.end())
                return false;
            if (n->second != DT_UNKNOWN && n->second != DT_LNK)
                return n->second == DT_REG;
        }
    }
    if (!known) {
        struct stat st {};
        if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        mode = st.st_mode;
        const std::lock_guard<std::mutex> hold(mutex_);
        At(folder).modes[name] = mode;
    }
    if (!S_ISLNK(mode))
        return S_ISREG(mode);
    struct stat st {};
    return fstatat(dir, name.c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
}

std::optional<bool> FolderLookups::Read(const std::string& path, std::size_t maxBytes,
                                        std::string& bytes, std::string& error) {
    std::string folder, name;
    if (!Split(path, folder, name))
        return std::nullopt;
    int dir = -1;
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        const Folder& f = At(folder);
        if (!f.dir.ok() || !f.onDisc)
            return std::nullopt;
        dir = f.dir.get();
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. A file that is a
    // symbolic link is left to the path's read, which checks where it leads.
    const FileDescriptor file(
        openat(dir, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (!file.ok()) {
        if (errno == ELOOP)
            return std::nullopt;
        bytes.clear();
        error = std::strerror(errno);
        return false;
    }
    return ReadOpenedRegularFile(file.get(), maxBytes, bytes, error);
}
