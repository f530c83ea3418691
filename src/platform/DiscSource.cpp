/*
 * Serves the launcher's reads from a disc that is a plain folder, and holds the one listing method
 * that does not depend on the kind of disc. FolderDisc turns each disc path into a native one
 * through Native before it touches the file system, except in Resolve, which leaves the lookup to
 * ResolveDiscPath. DiscSource::List is built on the virtual ListAll and keeps one of its two
 * lists.
 */
#include "platform/DiscSource.h"

#include "platform/DirectoryEntry.h"
#include "platform/DiscBounds.h"
#include "platform/DiscPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// "Docs\Help.htm" becomes Docs/Help.htm under root_. Letter case stays as written; matching
// without regard to case is left to Resolve.
std::filesystem::path FolderDisc::Native(std::string_view path) const {
    std::string native(path);
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return root_ / native;
}

bool FolderDisc::ListAll(std::string_view folder, FolderEntries& entries,
                         std::string& error) const {
    // Links that lead off the disc folder are not listed.
    const DiscBounds disc = FindDiscBounds(root_.native());
    return ListFolder(Native(folder), &disc, entries, error);
}

// Both kinds are read and one is dropped, so a caller that needs both saves a pass with ListAll.
// On failure names is left empty.
bool DiscSource::List(std::string_view folder, EntryKind kind, std::vector<std::string>& names,
                      std::string& error) const {
    FolderEntries entries;
    names.clear();
    if (!ListAll(folder, entries, error))
        return false;
    const NameList& list = kind == EntryKind::Files ? entries.files : entries.folders;
    names.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i)
        names.emplace_back(list[i]);
    return true;
}

bool FolderDisc::Exists(std::string_view path) const {
    return DirectoryEntryExists(Native(path));
}

std::string FolderDisc::Resolve(std::string_view path) const {
    const std::string full = ResolveDiscPath(root_, path).native();
    std::string_view rest(full);
    // The root is cut off by length, and the loop below removes the separator whether or not root_
    // ends with one: with root "/disc", "/disc/Docs/a.htm" leaves "Docs/a.htm".
    rest.remove_prefix(std::min(rest.size(), root_.native().size()));
    while (!rest.empty() && rest.front() == '/')
        rest.remove_prefix(1);
    return std::string(rest);
}

std::optional<std::string> FolderDisc::Read(std::string_view file, std::size_t maxBytes,
                                            std::string& error) const {
    // Without O_NONBLOCK, opening a pipe that has no writer would wait forever; with it the open
    // returns and the type test below turns the pipe away.
    const int fd = open(Native(file).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    // A folder can be opened for reading too, so it is caught here and gets its own message.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "It is not a file.";
        close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[64 * 1024];
    // One read may return less than asked, so the loop runs until the limit or the end of the
    // file. With maxBytes 100000 the first request is for 65536 bytes and, if that is filled, the
    // next for 34464. A longer file is cut there without an error.
    while (bytes.size() < maxBytes) {
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, maxBytes - bytes.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The reason is taken before close, which may change errno.
            error = std::strerror(errno);
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return bytes;
}

std::optional<std::filesystem::path> FolderDisc::RealPath(std::string_view path,
                                                          std::string& /*error*/) const {
    return Native(path);
}
