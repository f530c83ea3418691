#include "actions/SaveFiles.h"

#include "browse/SectionFolders.h"
#include "forms/frmMainForm.h"
#include "forms/frmSaveLoc.h"

#include <cstdlib>
#include <string_view>

namespace {

// The value the configuration keeps for a missing setting. A proposal made from it names no
// folder of this system, so the destination checks refuse it.
constexpr std::string_view kNoValue = "NoValue";

std::string Slashes(std::string s) {
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

bool EndsWithSeparator(const std::string& s) {
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The missing-setting marker, with or without a final separator.
bool IsNoValue(std::string_view value) {
    if (!value.empty() && IsSeparator(value.back()))
        value.remove_suffix(1);
    return value == kNoValue;
}

// The levels of path as plain folder names joined by "/", without empty, "." and ".." levels,
// and without the first skip names. So the result always stays below the folder it is joined to.
std::string PlainLevels(std::string_view path, size_t skip = 0) {
    std::string out;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        std::string_view level = path.substr(pos, end - pos);
        pos = end + 1;
        if (level.empty() || level == "." || level == "..")
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        if (!out.empty())
            out += '/';
        out += level;
    }
    return out;
}

// A Windows-style path from the disc as plain folder names: a drive ("C:") or share
// ("\\server\share") prefix is dropped too; a root prefix goes with the empty level.
std::string PlainFolderNames(std::string_view path) {
    if (path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':')
        return PlainLevels(path.substr(2));
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]))
        return PlainLevels(path, 2); // the server and the share
    return PlainLevels(path);
}

// folder and a relative path of plain names, with one separator between them.
std::string Join(std::string folder, const std::string& names) {
    if (names.empty())
        return folder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder + names;
}

} // namespace

std::string NativeDefaultFolder(const std::string& value, const std::string& home) {
    if (IsNoValue(value))
        return Slashes(value);
    std::string base = home;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return Join(base, PlainFolderNames(value));
}

std::string ProposeDestination(AppState& s, const std::string& fileListFolder,
                               const std::string& home) {
    if (!EndsWithSeparator(s.DefaultFolder))
        s.DefaultFolder += '\\';
    // Every part that comes from the disc is made of plain folder names, so the proposal stays
    // below the user's home folder.
    std::string dest = Join(NativeDefaultFolder(s.DefaultFolder, home),
                            PlainFolderNames(GetSectionAbbreviation(s)));
    // The folder of the executable: AppFolder without its final separator, except at the root.
    std::string exeFolder = s.AppFolder;
    if (exeFolder.size() > 1 && exeFolder.back() == '/')
        exeFolder.pop_back();
    if (fileListFolder.find(exeFolder) != std::string::npos) {
        const size_t sectionLength = GetSectionFolder(s).size();
        // A path on this system below the section folder: only its levels count.
        const std::string rest = PlainLevels(
            sectionLength < fileListFolder.size() ? fileListFolder.substr(sectionLength) : "");
        // At the section folder itself the proposal ends with a separator.
        if (!rest.empty())
            dest = Join(dest, rest);
        else if (!EndsWithSeparator(dest))
            dest += '/';
    }
    return dest;
}

void SaveSelectedFiles(frmMainForm& f) {
    bool any = false;
    for (int i = 0; i < f.flbFileList->Count() && !any; ++i)
        any = f.flbFileList->IsSelected(i);
    if (!any) {
        f.messages.Show({"Note", "Please select a file first, then click the Save button",
                         MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    f.state.DestinationPath =
        ProposeDestination(f.state, f.flbFileList->Folder().native(), HomeFolder());
    frmSaveLoc dialog(f);
    if (f.attachSaveLocEvents)
        f.attachSaveLocEvents(dialog);
    dialog.Load();
    f.modals->Run(dialog);
}
