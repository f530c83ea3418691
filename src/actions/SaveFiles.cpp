#include "actions/SaveFiles.h"

#include "browse/SectionFolders.h"
#include "forms/frmMainForm.h"
#include "forms/frmSaveLoc.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Slashes(std::string s) {
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

bool EndsWithSeparator(const std::string& s) {
    return !s.empty() && (s.back() == '/' || s.back() == '\\');
}

bool StartsWithDriveLetter(const std::string& s) {
    return s.size() >= 3 && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z')) &&
           s[1] == ':' && s[2] == '\\';
}

} // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string NativeDefaultFolder(const std::string& value, const std::string& home) {
    if (!StartsWithDriveLetter(value))
        return Slashes(value);
    std::string base = home;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base != "/")
        base += '/';
    return base + Slashes(value.substr(3));
}

std::string ProposeDestination(AppState& s, const std::string& fileListFolder,
                               const std::string& home) {
    if (!EndsWithSeparator(s.DefaultFolder))
        s.DefaultFolder += '/';
    std::string dest =
        NativeDefaultFolder(s.DefaultFolder, home) + Slashes(GetSectionAbbreviation(s));
    // The folder of the executable: AppFolder without its final separator, except at the root.
    std::string exeFolder = s.AppFolder;
    if (exeFolder.size() > 1 && exeFolder.back() == '/')
        exeFolder.pop_back();
    if (fileListFolder.find(exeFolder) != std::string::npos) {
        const size_t sectionLength = GetSectionFolder(s).size();
        std::string rest =
            sectionLength < fileListFolder.size() ? fileListFolder.substr(sectionLength) : "";
        if (rest.empty() || rest[0] != '/')
            rest.insert(rest.begin(), '/');
        dest += rest;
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
