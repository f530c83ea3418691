#include "disc/DiscRoot.h"

#include "system/FileDescriptor.h"

#include "disc/DiscBounds.h"
#include "ini/IniFile.h"
#include "system/CaseFold.h"
#include "system/ReadAt.h"
#include "system/ReadFolder.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// autorun.inf is a few lines; anything behind this is not read.
constexpr std::size_t kAutorunMaxBytes = 64 * 1024;
// A disc's configuration names its [INIT] section near its start: only this much of each
// candidate is read, and only so many candidates (in name order) are looked at, so that a root
// of many or large .ini files reads at most kIniHeadBytes * kMaxIniCandidates bytes.
constexpr std::size_t kIniHeadBytes = 8 * 1024;

bool IsIniName(const std::string& name) {
    return name.size() > 4 && !IsHiddenName(name) &&
           CaseFold(name.substr(name.size() - 4)) == ".ini";
}

// One folder of the root as the rules see it: its names, and what an entry is, found out only
// for the entries a rule asks about, each at most once.
class RootFolder {
public:
    RootFolder(const DiscRootView& root, std::string folder)
        : root_(root), folder_(std::move(folder)) {
        if (std::optional<std::vector<std::string>> names = root.Names(folder_)) {
            names_ = std::move(*names);
            lazy_ = true;
            return;
        }
        for (DiscRootEntry& e : root.List(folder_)) {
            names_.push_back(e.name);
            std::string name = e.name;
            looked_.emplace(std::move(name), Looked{DiscRootView::Look::Kept, std::move(e)});
        }
    }

    // The entry named `name` without regard to letter case: the exact name when it is there,
    // otherwise the first such name in byte order. With `folderOnly`, only real folders count:
    // a link could lead off the disc.
    const DiscRootEntry* Find(const std::string& name, bool folderOnly) {
        if (std::find(names_.begin(), names_.end(), name) != names_.end())
            if (const DiscRootEntry* e = Counted(name, folderOnly))
                return e;
        const std::string folded = CaseFold(name);
        std::vector<const std::string*> others;
        for (const std::string& n : names_)
            if (n != name && FoldsTo(n, folded))
                others.push_back(&n);
        std::sort(others.begin(), others.end(),
                  [](const std::string* a, const std::string* b) { return *a < *b; });
        for (const std::string* n : others)
            if (const DiscRootEntry* e = Counted(*n, folderOnly))
                return e;
        return nullptr;
    }

    // The visible .ini files (regular files, a link counting as what it leads to).
    std::vector<std::string> IniFiles() {
        std::vector<std::string> files;
        for (const std::string& n : names_)
            if (IsIniName(n)) {
                const Looked& l = Look(n);
                if (l.look == DiscRootView::Look::Kept && l.entry.isFile)
                    files.push_back(n);
            }
        return files;
    }

    // The visible .ini names that are symbolic links leading off the disc, in name order.
    std::vector<std::string> IniLinksOffDisc() {
        std::vector<std::string> off;
        if (!lazy_) {
            for (const std::string& n : root_.LinksOffDisc(folder_))
                if (IsIniName(n))
                    off.push_back(n);
            return off;
        }
        for (const std::string& n : names_)
            if (IsIniName(n) && Look(n).look == DiscRootView::Look::OffDisc)
                off.push_back(n);
        std::sort(off.begin(), off.end());
        return off;
    }

private:
    struct Looked {
        DiscRootView::Look look = DiscRootView::Look::Missing;
        DiscRootEntry entry;
    };

    const Looked& Look(const std::string& name) {
        auto it = looked_.find(name);
        if (it == looked_.end()) {
            Looked l;
            if (lazy_) {
                l.look = root_.LookAt(folder_, name, l.entry);
                l.entry.name = name;
            }
            it = looked_.emplace(name, std::move(l)).first;
        }
        return it->second;
    }

    const DiscRootEntry* Counted(const std::string& name, bool folderOnly) {
        const Looked& l = Look(name);
        if (l.look != DiscRootView::Look::Kept)
            return nullptr;
        if (folderOnly && (!l.entry.isFolder || l.entry.isLink))
            return nullptr;
        return &l.entry;
    }

    const DiscRootView& root_;
    std::string folder_;
    std::vector<std::string> names_;
    bool lazy_ = false;
    std::map<std::string, Looked> looked_;
};

// The folders of the root that one search has listed, each listed once.
class RootReader {
public:
    explicit RootReader(const DiscRootView& root) : root_(root) {}
    const DiscRootView& View() const { return root_; }
    RootFolder& Folder(const std::string& folder) {
        auto it = folders_.find(folder);
        if (it == folders_.end())
            it = folders_.emplace(folder, std::make_unique<RootFolder>(root_, folder)).first;
        return *it->second;
    }

private:
    const DiscRootView& root_;
    std::map<std::string, std::unique_ptr<RootFolder>> folders_;
};

std::string Join(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : folder + "/" + name;
}

// The components of a Windows path on the disc, relative to its root: a drive prefix and
// leading separators name the root, empty and "." components go. nullopt for ".." (which
// would lead off the disc) and for a path without a file name.
std::optional<std::vector<std::string>> DiscComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    const auto flush = [&] {
        if (!part.empty() && part != ".")
            parts.push_back(part);
        part.clear();
    };
    for (const char c : path) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    if (!parts.empty() && parts.front().size() == 2 && parts.front()[1] == ':' &&
        std::isalpha(static_cast<unsigned char>(parts.front()[0])))
        parts.erase(parts.begin());
    if (parts.empty() || std::find(parts.begin(), parts.end(), "..") != parts.end())
        return std::nullopt;
    return parts;
}

// The .ini beside the program at `program`, as the path written (for the message), and where
// it is when the disc has it.
struct ProgramIni {
    std::string written;
    bool hasExtension = false; // the program's file name has one
    std::optional<RootConfiguration> found;
};

std::optional<ProgramIni> IniOfProgram(RootReader& root, const std::string& program) {
    const auto parts = DiscComponents(program);
    if (!parts)
        return std::nullopt;
    const std::string& file = parts->back();
    const std::size_t dot = file.rfind('.');
    const std::string stem = dot == std::string::npos ? file : file.substr(0, dot);
    if (stem.empty())
        return std::nullopt;
    ProgramIni result;
    result.hasExtension = dot != std::string::npos;
    for (std::size_t i = 0; i + 1 < parts->size(); ++i)
        result.written = Join(result.written, (*parts)[i]);
    const std::string iniName = stem + ".ini";
    result.written = Join(result.written, iniName);

    std::string folder;
    for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
        const DiscRootEntry* sub = root.Folder(folder).Find((*parts)[i], true);
        if (!sub)
            return result;
        folder = Join(folder, sub->name);
    }
    if (const DiscRootEntry* ini = root.Folder(folder).Find(iniName, false))
        result.found = RootConfiguration{folder, ini->name};
    return result;
}

// Rule 2: the .ini of the program that autorun.inf starts.
void SearchAutorun(RootReader& root, RootSearch& search) {
    const DiscRootEntry* autorun = root.Folder("").Find("autorun.inf", false);
    if (!autorun || !autorun->isFile)
        return;
    const std::optional<std::string> bytes = root.View().Read(autorun->name, kAutorunMaxBytes);
    if (!bytes)
        return;
    const std::string open = IniDocument::Parse(*bytes).GetString("autorun", "open", "");
    // What the search says it looked for: the first path whose file name has an extension
    // (the program as written), else the first path.
    bool named = false;
    for (const std::string& program : AutorunProgramCandidates(open)) {
        const std::optional<ProgramIni> ini = IniOfProgram(root, program);
        if (!ini)
            continue;
        if (!named && (search.autorunIni.empty() || ini->hasExtension)) {
            search.autorunIni = ini->written;
            named = ini->hasExtension;
        }
        if (ini->found) {
            search.found = ini->found;
            return;
        }
    }
}

// Rule 3: the one visible .ini of the root with an INIT section, looked for in the head of
// each of the first kMaxIniCandidates .ini files.
void SearchInitSection(RootReader& root, RootSearch& search) {
    std::vector<std::string> candidates = root.Folder("").IniFiles();
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() > kMaxIniCandidates) {
        search.iniCandidates = candidates.size();
        candidates.resize(kMaxIniCandidates);
    }
    std::vector<std::string> withInit;
    for (const std::string& name : candidates) {
        const std::optional<std::string> bytes = root.View().Read(name, kIniHeadBytes);
        if (!bytes)
            continue;
        if (IniDocument::Parse(*bytes).HasSection("INIT"))
            withInit.push_back(name);
    }
    std::sort(withInit.begin(), withInit.end());
    if (withInit.size() == 1)
        search.found = RootConfiguration{"", withInit.front()};
    else if (withInit.size() > 1)
        search.initFiles = std::move(withInit);
}

} // namespace

std::vector<std::string> AutorunProgramCandidates(const std::string& openValue) {
    std::string value = openValue;
    const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && isBlank(value.front()))
        value.erase(value.begin());
    while (!value.empty() && isBlank(value.back()))
        value.pop_back();
    if (value.empty())
        return {};
    if (value.front() == '"' || value.front() == '\'') {
        const std::size_t close = value.find(value.front(), 1);
        std::string program =
            value.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (program.empty())
            return {};
        return {program};
    }
    std::vector<std::string> candidates;
    for (std::size_t i = 1; i < value.size(); ++i) {
        if (isBlank(value[i]) && !isBlank(value[i - 1]))
            candidates.push_back(value.substr(0, i));
    }
    candidates.push_back(value);
    return candidates;
}

RootSearch FindConfigurationInRoot(const DiscRootView& view, const std::string& ownName) {
    RootSearch search;
    search.ownIni = ownName + ".ini";
    RootReader root(view);
    if (const DiscRootEntry* own = root.Folder("").Find(search.ownIni, false)) {
        search.found = RootConfiguration{"", own->name};
        return search;
    }
    SearchAutorun(root, search);
    if (!search.found)
        SearchInitSection(root, search);
    if (!search.found)
        search.iniLinksOffDisc = root.Folder("").IniLinksOffDisc();
    return search;
}

struct FolderRootView::Listed {
    FileDescriptor dir; // -1 when the folder cannot be opened
    std::vector<std::string> names;
};

FolderRootView::FolderRootView(std::filesystem::path root) : root_(std::move(root)) {}

FolderRootView::~FolderRootView() = default;

const FolderRootView::Listed& FolderRootView::Folder(const std::string& folder) const {
    std::unique_ptr<Listed>& slot = listed_[folder];
    if (!slot) {
        slot = std::make_unique<Listed>();
        const std::filesystem::path path = folder.empty() ? root_ : root_ / folder;
        int opened = -1;
        ForEachFolderName(
            path,
            [&](const FolderName& e) {
                slot->names.emplace_back(e.name);
                return true;
            },
            false, &opened);
        slot->dir.reset(opened);
    }
    return *slot;
}

std::optional<std::vector<std::string>> FolderRootView::Names(const std::string& folder) const {
    return Folder(folder).names;
}

DiscRootView::Look FolderRootView::LookAt(const std::string& folder, const std::string& name,
                                          DiscRootEntry& entry) const {
    const Listed& listed = Folder(folder);
    struct stat st {};
    if (fstatat(listed.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Look::Missing;
    const bool link = S_ISLNK(st.st_mode);
    if (link && fstatat(listed.dir.get(), name.c_str(), &st, 0) != 0)
        return Look::Missing; // a dangling link names nothing
    if (link) {
        // A link that leads off the disc is no entry of the disc: not even the configuration.
        if (!bounds_)
            bounds_ = std::make_unique<DiscBounds>(FindDiscBounds(root_.native() + "/"));
        const std::filesystem::path path = folder.empty() ? root_ : root_ / folder;
        if (!LinkStaysOnDisc(*bounds_, (path / name).native()))
            return Look::OffDisc;
    }
    entry = {name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode), link};
    return Look::Kept;
}

std::vector<DiscRootEntry> FolderRootView::List(const std::string& folder) const {
    std::vector<DiscRootEntry> entries;
    for (const std::string& name : Folder(folder).names) {
        DiscRootEntry e;
        if (LookAt(folder, name, e) == Look::Kept)
            entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<std::string> FolderRootView::LinksOffDisc(const std::string& folder) const {
    std::vector<std::string> names;
    for (const std::string& name : Folder(folder).names) {
        DiscRootEntry e;
        if (LookAt(folder, name, e) == Look::OffDisc)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> FolderRootView::Read(const std::string& file,
                                                std::size_t maxBytes) const {
    const std::filesystem::path path = root_ / file;
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string bytes(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(st.st_size) + 1),
                      '\0');
    const ssize_t got = ReadFullyAt(fd.get(), bytes.data(), bytes.size(), 0);
    if (got < 0)
        return std::nullopt;
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}
