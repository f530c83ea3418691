#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct DiscBounds;

// A narrow view of a disc's root: its folders' names and its files' bytes. The rules that find
// the disc's configuration read the disc only through it, whatever holds the disc.
struct DiscRootEntry {
    std::string name;
    bool isFolder = false;
    bool isFile = false; // a regular file
    bool isLink = false; // a symbolic link (isFolder and isFile tell what it points to)
};

class DiscRootView {
public:
    virtual ~DiscRootView() = default;
    // The entries of a folder given relative to the root ("" is the root itself, "a/b" a folder
    // below it), "." and ".." left out; empty when the folder cannot be listed.
    virtual std::vector<DiscRootEntry> List(const std::string& folder) const = 0;
    // The first `maxBytes` bytes of a regular file given relative to the root; nullopt when it
    // is not a regular file or cannot be read. Never blocks on a pipe or a device.
    virtual std::optional<std::string> Read(const std::string& file,
                                            std::size_t maxBytes) const = 0;
    // The names of the folder's symbolic links that lead off the disc, which List leaves out,
    // in name order. None where the root can hold no such link.
    virtual std::vector<std::string> LinksOffDisc(const std::string& /*folder*/) const {
        return {};
    }

    // For a root where telling what an entry is costs a request of its own (a folder of the file
    // system: a lookup per entry on a CD or a share): the names of every entry of the folder,
    // unsorted, without looking at any ("." and ".." left out; empty when it cannot be listed).
    // nullopt (the default) where List tells the entries as cheaply; the search then uses List.
    virtual std::optional<std::vector<std::string>> Names(const std::string& /*folder*/) const {
        return std::nullopt;
    }
    // What one of those names is, as List would give it: Kept with the entry, Missing where List
    // leaves it out, OffDisc for a symbolic link that LinksOffDisc names. Asked only where Names
    // gives names.
    enum class Look { Kept, Missing, OffDisc };
    virtual Look LookAt(const std::string& /*folder*/, const std::string& /*name*/,
                        DiscRootEntry& /*entry*/) const {
        return Look::Missing;
    }
};

// A folder of the file system as a disc root. Entries that are symbolic links count as what
// they point to. The search lists a folder once and looks only at the entries its rules need,
// each relative to the folder's open descriptor. Used by one thread at a time.
class FolderRootView : public DiscRootView {
public:
    explicit FolderRootView(std::filesystem::path root);
    ~FolderRootView() override;
    std::vector<DiscRootEntry> List(const std::string& folder) const override;
    std::optional<std::string> Read(const std::string& file, std::size_t maxBytes) const override;
    std::vector<std::string> LinksOffDisc(const std::string& folder) const override;
    std::optional<std::vector<std::string>> Names(const std::string& folder) const override;
    Look LookAt(const std::string& folder, const std::string& name,
                DiscRootEntry& entry) const override;

private:
    struct Listed;
    const Listed& Folder(const std::string& folder) const;

    std::filesystem::path root_;
    // The folders listed so far, with their descriptors, and the disc's bounds once a link
    // needs them.
    mutable std::map<std::string, std::unique_ptr<Listed>> listed_;
    mutable std::unique_ptr<DiscBounds> bounds_;
};

// Where a root's configuration lies: the folder that holds it, relative to the root ("" for
// the root, names as they are on the disc, separated by '/'), and the .ini's name there.
struct RootConfiguration {
    std::string folder;
    std::string iniName;
    bool operator==(const RootConfiguration&) const = default;
};

// What a search of a root found, and what it looked for.
struct RootSearch {
    std::optional<RootConfiguration> found;
    std::string ownIni;     // "<own name>.ini"
    std::string autorunIni; // the .ini named after autorun.inf's program ("" when none named)
    std::vector<std::string> initFiles; // the .ini files with an INIT section, when several
    // When the root holds more .ini files than the search looks at: how many it holds (only the
    // first kMaxIniCandidates in name order were looked at); 0 otherwise.
    std::size_t iniCandidates = 0;
    // When nothing was found: the root's .ini files that are symbolic links leading off the
    // disc, which no rule takes, in name order.
    std::vector<std::string> iniLinksOffDisc;
};

// The most .ini files of a root that rule 3 looks at.
inline constexpr std::size_t kMaxIniCandidates = 64;

// Finds the configuration of the disc whose root `root` shows, in this order:
// 1. the .ini of the launcher's own name (`ownName` + ".ini"), any entry of that name;
// 2. the .ini of the program that the root's autorun.inf starts: `open=` in section
//    [autorun], a Windows path that may be quoted and followed by arguments; the .ini has that
//    program's file name without its extension and lies in the program's folder. The path
//    stays on the disc: a drive prefix and leading separators mean the root, ".." and folders
//    that are symbolic links are refused; unquoted, a path with blanks is tried at every blank from
//    the left, as Windows does;
// 3. the one visible .ini file of the root with an INIT section in its first few kilobytes,
//    among the first kMaxIniCandidates .ini files in name order.
// Links that lead off the disc are not taken, by any rule.
// Names compare without regard to letter case; an exact match wins.
RootSearch FindConfigurationInRoot(const DiscRootView& root, const std::string& ownName);

// The program path of an autorun.inf's `open=` value: quotes and arguments removed. Unquoted
// values give every prefix that ends before a blank, shortest first, then the whole value.
std::vector<std::string> AutorunProgramCandidates(const std::string& openValue);
