#include "actions/OpenFiles.h"

#include "actions/CapitalLetters.h"
#include "actions/DiscOpen.h"
#include "actions/FindViewer.h"
#include "browse/DiscFiles.h"
#include "forms/frmMainForm.h"
#include "launch/ShellErrorText.h"
#include "launch/ShellOpen.h"
#include "text/PathParts.h"

#include <string>
#include <vector>

namespace {

struct ViewerInstaller {
    const char* extension;
    const char* question;
    const char* title;
    const char* installer;
};

constexpr ViewerInstaller kViewers[] = {
    {"ppt",
     "You do not have PowerPoint Viewer needed to view this file.  Would you like to install it?",
     "Install PowerPoint Viewer?", "powerpoint_installer.exe"},
    {"pdf",
     "You do not have Acrobat Reader needed to view this file.  Would you like to install it?",
     "Install Acrobat Reader?", "acrobat_installer.exe"},
};

void ShowNothingSelected(frmMainForm& f) {
    f.messages.Show({"Note", "Please select a file first, then click the Open button",
                     MsgIcon::Information, MsgButtons::Ok});
}

void ShowLaunchWarning(frmMainForm& f, const std::string& name, const std::string& text) {
    f.messages.Show({"Warning", "File: " + CapitalLetters(name) + "\r\n\r\n" + text,
                     MsgIcon::Exclamation, MsgButtons::Ok});
}

// The extension of a file name in lower case: its last non-empty part after a dot.
std::string LowerExtension(const std::string& name) {
    std::string ext = GetPathPart(name, '.', CountPathParts(name, '.'));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

const ViewerInstaller* ViewerFor(const std::string& name) {
    const std::string ext = LowerExtension(name);
    for (const ViewerInstaller& v : kViewers)
        if (ext == v.extension)
            return &v;
    return nullptr;
}

// The warning for a file of a disc image that could not be taken out of the image: the reason
// says whether the image or the cache folder is at fault.
void ShowExtractWarning(frmMainForm& f, const std::string& name, const std::string& reason) {
    ShowLaunchWarning(f, name, reason);
}

// Opens a listed file once more after the software centre installed a program for it; a failure
// now gets the ordinary warning, never the question again.
void OpenAgain(frmMainForm& f, const std::string& name, const std::string& folder) {
    if (!DiscOf(f.state)->StaysOnDisc(folder + "/" + name)) {
        ShowLaunchWarning(f, name, ShellErrorText(kShellFileNotFound));
        return;
    }
    const DiscOpenResult opened = OpenOnDisc(f, name, folder, false);
    if (!opened.extractError.empty()) {
        ShowExtractWarning(f, name, opened.extractError);
        return;
    }
    const std::string text = ShellErrorText(opened.result);
    if (!text.empty())
        ShowLaunchWarning(f, name, text);
}

} // namespace

void OpenSelectedFiles(frmMainForm& f) {
    FileListControl& list = *f.flbFileList;
    if (list.SelectedCount() == 0) {
        ShowNothingSelected(f);
        return;
    }
    const std::string folder = list.Folder().string();
    // The names are taken before the first launch: the boxes shown in between must not change
    // which files this click opens.
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i))
            names.emplace_back(list.Name(i));

    const auto disc = DiscOf(f.state);
    for (const std::string& name : names) {
        // A file that has become a link off the disc is reported as missing, never opened.
        if (!disc->StaysOnDisc(folder + "/" + name)) {
            ShowLaunchWarning(f, name, ShellErrorText(kShellFileNotFound));
            continue;
        }
        const DiscOpenResult opened = OpenOnDisc(f, name, folder, false);
        if (opened.cancelled)
            return;
        if (!opened.extractError.empty()) {
            ShowExtractWarning(f, name, opened.extractError);
            continue;
        }
        const std::string text = ShellErrorText(opened.result);
        if (text.empty())
            continue;
        if (const ViewerInstaller* viewer = ViewerFor(name)) {
            const MsgAnswer answer = f.messages.Show(
                {viewer->title, viewer->question, MsgIcon::Question, MsgButtons::YesNo});
            if (answer == MsgAnswer::Yes) {
                // No later file is opened. The disc's installer runs where the desktop can start
                // it (its own result is not looked at); otherwise the desktop's software centre
                // is asked for a viewer.
                if (InstallerCanStart(f, viewer->installer))
                    OpenOnDisc(f, viewer->installer, f.state.AppFolder, false);
                else
                    FindViewer(f, name, [name, folder](frmMainForm& window) {
                        OpenAgain(window, name, folder);
                    });
                return;
            }
            continue;
        }
        ShowLaunchWarning(f, name, text);
    }
}

void OpenCustomEntry(frmMainForm& f) {
    const int selected = f.lstCustomEntries->SelectedIndex();
    const std::vector<CustomEntry>& entries = f.state.CustomEntries;
    if (selected < 0 || static_cast<size_t>(selected) >= entries.size()) {
        ShowNothingSelected(f);
        return;
    }
    // A link off the disc is "file not found" in OpenOnDisc's own decision.
    const std::string& file = entries[static_cast<size_t>(selected)].file;
    const DiscOpenResult opened = OpenOnDisc(f, file, f.state.AppFolder, false);
    if (opened.cancelled)
        return;
    if (!opened.extractError.empty()) {
        ShowExtractWarning(f, file, opened.extractError);
        return;
    }
    const std::string text = ShellErrorText(opened.result);
    if (!text.empty())
        ShowLaunchWarning(f, file, text);
}
