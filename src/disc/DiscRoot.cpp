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

// The entry of `entries` named `name` without regard to letter case: the exact name when it is
// there, otherwise the first such name in byte order. With `folderOnly`, only real folders
// count: a link could lead off the disc.
const DiscRootEntry* FindEntry(const std::vector<DiscRootEntry>& entries, const std::string& name,
                               bool folderOnly) {
    const std::string folded = CaseFold(name);
    const DiscRootEntry* best = nullptr;
    for (const DiscRootEntry& e : entries) {
        if (folderOnly && (!e.isFolder || e.isLink))
            continue;
        if (e.name == name)
            return &e;
        if (CaseFold(e.name) == folded && (!best || e.name < best->name))
            best = &e;
    }
    return best;
}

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

std::optional<ProgramIni> IniOfProgram(const DiscRootView& root, const std::string& program) {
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
        const std::vector<DiscRootEntry> entries = root.List(folder);
        const DiscRootEntry* sub = FindEntry(entries, (*parts)[i], true);
        if (!sub)
            return result;
        folder = Join(folder, sub->name);
    }
    const std::vector<DiscRootEntry> entries = root.List(folder);
    if (const DiscRootEntry* ini = FindEntry(entries, iniName, false))
        result.found = RootConfiguration{folder, ini->name};
    return result;
}

// Rule 2: the .ini of the program that autorun.inf starts.
void SearchAutorun(const DiscRootView& root, const std::vector<DiscRootEntry>& entries,
                   RootSearch& search) {
    const DiscRootEntry* autorun = FindEntry(entries, "autorun.inf", false);
    if (!autorun || !autorun->isFile)
        return;
    const std::optional<std::string> bytes = root.Read(autorun->name, kAutorunMaxBytes);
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
void SearchInitSection(const DiscRootView& root, const std::vector<DiscRootEntry>& entries,
                       RootSearch& search) {
    std::vector<std::string> candidates;
    for (const DiscRootEntry& e : entries)
        if (e.isFile && IsIniName(e.name))
            candidates.push_back(e.name);
    std::sort(candidates.begin(), candidates.end());
    if (candidates.size() > kMaxIniCandidates) {
        search.iniCandidates = candidates.size();
        candidates.resize(kMaxIniCandidates);
    }
    std::vector<std::string> withInit;
    for (const std::string& name : candidates) {
        const std::optional<std::string> bytes = root.Read(name, kIniHeadBytes);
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

RootSearch FindConfigurationInRoot(const DiscRootView& root, const std::string& ownName) {
    RootSearch search;
    search.ownIni = ownName + ".ini";
    const std::vector<DiscRootEntry> entries = root.List("");
    if (const DiscRootEntry* own = FindEntry(entries, search.ownIni, false)) {
        search.found = RootConfiguration{"", own->name};
        return search;
    }
    SearchAutorun(root, entries, search);
    if (!search.found)
        SearchInitSection(root, entries, search);
    if (!search.found)
        for (const std::string& name : root.LinksOffDisc(""))
            if (IsIniName(name))
                search.iniLinksOffDisc.push_back(name);
    return search;
}

std::vector<DiscRootEntry> FolderRootView::List(const std::string& folder) const {
    return Scan(folder, nullptr);
}

std::vector<std::string> FolderRootView::LinksOffDisc(const std::string& folder) const {
    std::vector<std::string> names;
    Scan(folder, &names);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<DiscRootEntry> FolderRootView::Scan(const std::string& folder,
                                                std::vector<std::string>* offDisc) const {
    std::vector<DiscRootEntry> entries;
    const std::filesystem::path path = folder.empty() ? root_ : root_ / folder;
    // A link that leads off the disc is no entry of the disc: not even the configuration.
    const DiscBounds disc = FindDiscBounds(root_.native() + "/");
    int opened = -1;
    std::vector<std::string> names;
    ForEachFolderName(
        path,
        [&](const FolderName& e) {
            names.emplace_back(e.name);
            return true;
        },
        false, &opened);
    const FileDescriptor dir(opened);
    for (const std::string& name : names) {
        struct stat st {};
        if (fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool link = S_ISLNK(st.st_mode);
        if (link && fstatat(dir.get(), name.c_str(), &st, 0) != 0)
            continue; // a dangling link names nothing
        if (link && !LinkStaysOnDisc(disc, (path / name).native())) {
            if (offDisc)
                offDisc->push_back(name);
            continue;
        }
        entries.push_back({name, S_ISDIR(st.st_mode), S_ISREG(st.st_mode), link});
    }
    return entries;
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
