/*
 * Switches one window between the home view, a section's folder view and the custom-entries view
 * by showing and hiding the same controls. AtHome and CurrentSection record which view is open,
 * and the checked button is derived from them, so MarkOpenSection must run after they change. For
 * a folder-backed section, what the folder holds decides between a chapter list and a plain file
 * list.
 */
#include "views/Views.h"

#include "browse/DiscFiles.h"
#include "browse/FileSelection.h"
#include "browse/FolderWarning.h"
#include "browse/Layouts.h"
#include "browse/SectionFolders.h"
#include "controls/Geometry.h"
#include "forms/frmMainForm.h"
#include "text/PathParts.h"

namespace {

// Shows what the section views have in common; the chapter lists and their heading are left to the
// caller, since they depend on the section's folder.
void LeaveHome(frmMainForm& f) {
    f.lblIntroText->hide();
    f.lblIntroTextBook->hide();
    f.lblIntroText2->hide();
    f.lblIntroTextURL->hide();
    f.lblSubHeading->show();
    f.lblFileHeading->show();
    f.lblChapter->show();
    f.flbFileList->show();
    f.imgSave->show();
    f.imgHome->show();
    f.imgOpenInstall->show();
    f.chkSelectAll->show();
    f.state.AtHome = false;
}

// The open section's button is checked for assistive technology, every other one not; none in
// the home view.
void MarkOpenSection(frmMainForm& f) {
    const AppState& s = f.state;
    // CurrentSection keeps its value when the user goes home, so AtHome has to be tested too.
    // Index 0 stands for "Oka_1".
    for (size_t n = 0; n < f.imgOka.size(); ++n)
        f.imgOka[n]->SetChecked(!s.AtHome && s.CurrentSection == "Oka_" + std::to_string(n + 1));
}

} // namespace

std::string EmptySectionText(const std::string& heading) {
    return "Sorry, there are no " + heading + " on this CD.";
}

void ShowSection(frmMainForm& f, const std::string& id) {
    AppState& s = f.state;
    if (s.AtHome)
        LeaveHome(f);
    // A visible custom list means that ShowCustomSection was the last view; this undoes what it
    // hid. Coming from home, ShowHome has already hidden the list.
    if (Shown(f.lstCustomEntries)) {
        f.lstCustomEntries->hide();
        f.flbFileList->show();
        f.chkSelectAll->show();
        f.imgSave->show();
    }
    f.lblSubHeading->SetCaption(s.CurrentHeading);
    s.CurrentSection = id;
    MarkOpenSection(f);
    f.chkSelectAll->SetValue(false);

    // The section folder is read once: its sub-folders become chapters, or else its files are
    // listed.
    const std::string folder = GetSectionFolder(s);
    // Held in a local so that the pointer passed to SetFolder stays valid during the call.
    const auto disc = DiscOf(s);
    const bool readable = f.dirDirList.SetFolder(folder, disc.get());
    if (!readable)
        WarnUnreadableFolder(f, folder, f.dirDirList.Error());

    if (readable && f.dirDirList.Count() > 0) {
        f.lblHeading1->show();
        f.cmbChapterSelect->Clear();
        // Sub-folders of one folder lie equally deep, so the first path's count serves for all.
        // "/disc/Manual/Chapter 1" has 3 parts, as the leading '/' does not cut, and part 3 is
        // "Chapter 1".
        const int n = CountPathParts(f.dirDirList.Path(0).string(), '/');
        for (int i = 0; i < f.dirDirList.Count(); ++i)
            f.cmbChapterSelect->AddItem(GetPathPart(f.dirDirList.Path(i).string(), '/', n));
        ApplyChapterLayout(f);
        f.cmbChapterSelect->SetSelectedIndex(0);
        f.cmbChapterSelect->show();
        return;
    }

    f.cmbChapterSelect->hide();
    f.cmbSecondDropDown->hide();
    f.lblHeading1->hide();
    ApplyNoChapterLayout(f);
    f.flbFileList->SetFiles(folder, f.dirDirList.TakeFiles());
    // An unreadable folder also arrives here with no chapters; it has had its own warning, so the
    // message about an empty section is kept for folders that could be read.
    if (f.flbFileList->Count() > 0)
        f.flbFileList->SetSelected(0, true);
    else if (readable)
        f.messages.Show({kAppTitle, EmptySectionText(f.lblSubHeading->Caption()), MsgIcon::None,
                         MsgButtons::Ok});
    UpdateSelectAllEnabled(f);
}

void ShowCustomSection(frmMainForm& f, const std::string& id) {
    AppState& s = f.state;
    if (s.AtHome)
        LeaveHome(f);
    f.lblSubHeading->SetCaption(s.CurrentHeading);
    s.CurrentSection = id;
    MarkOpenSection(f);
    // LeaveHome may just have shown the file list, so hiding it has to come after that call.
    f.flbFileList->hide();
    f.cmbChapterSelect->hide();
    f.cmbSecondDropDown->hide();
    f.lblHeading1->hide();
    f.lblFileHeading->SetTop(184);
    f.lstCustomEntries->show();
    // An empty list has no entry 0 to select.
    if (f.lstCustomEntries->Count() > 0)
        f.lstCustomEntries->SetSelectedIndex(0);
    f.chkSelectAll->hide();
    f.imgSave->hide();
}

void ShowHome(frmMainForm& f) {
    AppState& s = f.state;
    if (s.AtHome)
        return;
    f.lblSubHeading->hide();
    f.lblFileHeading->hide();
    f.lblChapter->hide();
    f.flbFileList->hide();
    f.imgSave->hide();
    f.imgOpenInstall->hide();
    f.chkSelectAll->hide();
    f.cmbChapterSelect->hide();
    f.cmbSecondDropDown->hide();
    f.lblHeading1->hide();
    f.lblIntroText->show();
    f.lblIntroTextBook->show();
    f.lblIntroText2->show();
    f.lblIntroTextURL->show();
    f.lstCustomEntries->hide();
    // After a click on Home, HoverCode is Home's own code, so the button gets its hover picture in
    // place of the normal one DispatchButtonClick has just loaded. A code outside the table gives
    // an empty path.
    const std::string picture =
        s.HoverCode >= 0 && static_cast<size_t>(s.HoverCode) < s.HoverImages.size()
            ? s.HoverImages[static_cast<size_t>(s.HoverCode)]
            : std::string();
    LoadDiscPicture(s, f.imgHome, picture);
    s.AtHome = true;
    MarkOpenSection(f);
}
