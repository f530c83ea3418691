/*
 * Answers questions about drives from the text of the mount table. ParseMountTable turns the text
 * into entries; for a single path, NearestExistingFolder finds a real folder and MountOf picks the
 * entry that holds it, from which come the drive root or the kind. MountedVolumes instead filters
 * the whole table into a list. The table is parsed anew on each call, so no state is kept between
 * calls.
 */
#include "system/DriveKind.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Decodes the octal escapes (\040 blank, \011 tab, \012 newline, \134 backslash) of a field.
std::string Unescape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Three octal digits must follow the backslash, and the first stops at 3 so that the value
        // fits in a byte: "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. Anything else is copied
        // as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Whether mountPoint is path itself or one of its ancestors, compared component-wise.
bool Contains(const std::string& mountPoint, const std::string& path) {
    // The root needs its own case: its "/" is already part of the prefix, so the last test below
    // would look for a second one and refuse "/home".
    if (mountPoint == "/")
        return !path.empty() && path[0] == '/';
    if (path.compare(0, mountPoint.size(), mountPoint) != 0)
        return false;
    // The character after the prefix must end a component: "/mnt/a" contains "/mnt/a/b" but not
    // "/mnt/ab".
    return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

// The nearest existing folder of an absolute path, with symbolic links resolved.
std::string NearestExistingFolder(const std::string& path) {
    std::string p = path;
    // Each round drops one component, so an absolute path reaches "/" at the latest. If only
    // "/mnt/usb" exists of "/mnt/usb/new/x", the third round finds it. The path must be absolute:
    // without any "/" it would never get shorter and the loop would not end. Both callers check
    // this first.
    for (;;) {
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        struct stat st;
        if (stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            // realpath allocates the string it returns, so it is freed after copying. If it fails,
            // the search goes on with the parent folder.
            char* real = realpath(p.c_str(), nullptr);
            if (real) {
                std::string r(real);
                free(real);
                return r;
            }
        }
        if (p == "/")
            return p;
        const size_t slash = p.rfind('/');
        p = slash == 0 ? std::string("/") : p.substr(0, slash);
    }
}

// The result points into table, so it is valid only while the caller keeps that vector unchanged.
// It is null when no entry contains the folder, as with an empty table.
const MountEntry* MountOf(const std::string& folder, const std::vector<MountEntry>& table) {
    // The longest mount point that contains the folder; of equal ones, the last mounted.
    const MountEntry* best = nullptr;
    for (const MountEntry& e : table) {
        if (Contains(e.mountPoint, folder) &&
            (!best || e.mountPoint.size() >= best->mountPoint.size()))
            best = &e;
    }
    return best;
}

int KindOf(const std::string& fsType) {
    static constexpr std::array optical{"iso9660", "udf"};
    static constexpr std::array remote{"nfs",   "nfs4",  "cifs",       "smb3",
                                       "smbfs", "ncpfs", "fuse.sshfs", "9p"};
    static constexpr std::array memory{"tmpfs", "ramfs"};
    // The sets hold C strings, but comparing them with a std::string compares the text, not the
    // pointers.
    auto in = [&](const auto& set) {
        return std::find(set.begin(), set.end(), fsType) != set.end();
    };
    if (in(optical))
        return kDriveCdRom;
    if (in(remote))
        return kDriveRemote;
    if (in(memory))
        return kDriveRamDisk;
    return kDriveFixed;
}

// Used for the volume list only: GetDriveKind still gives a path on such a mount a kind, which is
// the fixed one.
bool IsPseudo(const std::string& fsType) {
    static constexpr std::array pseudo{
        "proc",     "sysfs",    "devpts",    "devtmpfs",        "cgroup",      "cgroup2",
        "mqueue",   "debugfs",  "tracefs",   "securityfs",      "pstore",      "bpf",
        "configfs", "fusectl",  "hugetlbfs", "autofs",          "binfmt_misc", "rpc_pipefs",
        "nsfs",     "efivarfs", "squashfs",  "fuse.gvfsd-fuse", "fuse.portal"};
    return std::find(pseudo.begin(), pseudo.end(), fsType) != pseudo.end();
}

bool UnderSystemFolder(const std::string& p) {
    // This test must come first, because "/run" in the list below contains "/run/media" as well.
    if (Contains("/run/media", p))
        return false;
    for (const char* sys : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot/efi"})
        if (Contains(sys, p))
            return true;
    return false;
}

} // namespace

std::vector<MountEntry> ParseMountTable(std::string_view text) {
    std::vector<MountEntry> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // The position moves on before the line is examined, so skipping a line cannot repeat it.
        pos = end + 1;
        std::array<std::string_view, 3> fields;
        size_t n = 0, i = 0;
        while (n < fields.size()) {
            while (i < line.size() && IsBlank(line[i]))
                ++i;
            if (i >= line.size())
                break;
            const size_t start = i;
            while (i < line.size() && !IsBlank(line[i]))
                ++i;
            fields[n++] = line.substr(start, i - start);
        }
        // The count is tested first: once three fields are found, none is empty and fields[0][0]
        // can be read.
        if (n < fields.size() || fields[0][0] == '#')
            continue;
        // Escapes are decoded after the split, so a blank inside a name does not divide the field:
        // "/mnt/my\040disk" becomes "/mnt/my disk".
        out.push_back({Unescape(fields[0]), Unescape(fields[1]), Unescape(fields[2])});
    }
    return out;
}

std::string ReadMountTable() {
    std::string text;
    const int fd = open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    // The text is gathered in pieces until the end is reached. An interrupted read is repeated;
    // another error ends the loop and keeps what was read so far.
    char buf[16384];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return text;
}

std::string DriveRootOf(const std::string& path, std::string_view mountTable) {
    if (path.empty() || path[0] != '/')
        return {};
    const std::vector<MountEntry> table = ParseMountTable(mountTable);
    const MountEntry* m = MountOf(NearestExistingFolder(path), table);
    // The mount point is copied out before the local table goes. With no matching entry the root
    // stands in.
    return m ? m->mountPoint : std::string("/");
}

int GetDriveKind(const std::string& root, std::string_view mountTable) {
    if (root.empty() || root[0] != '/')
        return kDriveNoRoot;
    const std::vector<MountEntry> table = ParseMountTable(mountTable);
    const MountEntry* m = MountOf(NearestExistingFolder(root), table);
    return m ? KindOf(m->fsType) : kDriveFixed;
}

int GetDriveKind(const std::string& root) {
    return GetDriveKind(root, ReadMountTable());
}

std::vector<std::string> MountedVolumes(std::string_view mountTable) {
    // The root is listed even when the table is empty, and the table's own "/" line is then
    // dropped as a duplicate.
    std::vector<std::string> out{"/"};
    for (const MountEntry& e : ParseMountTable(mountTable)) {
        if (e.mountPoint.empty() || e.mountPoint[0] != '/' || IsPseudo(e.fsType) ||
            UnderSystemFolder(e.mountPoint))
            continue;
        if (std::find(out.begin(), out.end(), e.mountPoint) != out.end())
            continue;
        // The file system is asked last, just for mounts that passed the text checks. One that
        // cannot be reached, or is a file, is left out.
        struct stat st;
        if (stat(e.mountPoint.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        out.push_back(e.mountPoint);
    }
    return out;
}

std::vector<std::string> MountedVolumes() {
    return MountedVolumes(ReadMountTable());
}
