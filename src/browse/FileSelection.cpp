/*
 * Keeps the select-all box, the file list's selection and the Open/Install button in step. A
 * selection in the file list or the custom entries decides the picture, and its hover path in the
 * state doubles as the record of which picture is showing. SelectAllIdle, together with the box's
 * enabled flag, separates changes made through the box from changes to single files.
 */
#include "browse/FileSelection.h"

#include "browse/DiscFiles.h"
#include "config/FixedButtons.h"
#include "controls/Geometry.h"
#include "forms/frmMainForm.h"

namespace {

// Gives the Open/Install button its Open or Install picture, and the overlay the matching
// hover picture.
void ShowButtonPicture(frmMainForm& f, bool install) {
    AppState& s = f.state;
    LoadDiscPicture(s, f.imgOpenInstall, DiscPath(s, install ? kInstallPicture : kOpenPicture));
    if (s.HoverImages.size() > kHoverOpenInstall)
        s.HoverImages[kHoverOpenInstall] =
            DiscPath(s, install ? kInstallOverPicture : kOpenOverPicture);
    f.imgOpenInstall->setAccessibleName(install ? QStringLiteral("Install")
                                                : QStringLiteral("Open"));
}

void ShowOpenPicture(frmMainForm& f) {
    ShowButtonPicture(f, false);
}
void ShowInstallPicture(frmMainForm& f) {
    ShowButtonPicture(f, true);
}

} // namespace

void ClearSelectAll(frmMainForm& f) {
    if (f.chkSelectAll->Value())
        f.chkSelectAll->SetValue(false);
}

void ApplySelectAll(frmMainForm& f) {
    AppState& s = f.state;
    // While this is false, the selection changes made by the loop below cannot make
    // UpdateOpenInstallForFiles untick the box half-way.
    s.SelectAllIdle = false;
    if (!f.chkSelectAll->isEnabled())
        return;
    const bool select = f.chkSelectAll->Value();
    const int n = f.flbFileList->Count();
    for (int i = 0; i < n; ++i)
        f.flbFileList->SetSelected(i, select);
    s.SelectAllIdle = true;
}

void UpdateSelectAllEnabled(frmMainForm& f) {
    f.chkSelectAll->setEnabled(f.flbFileList->Count() > 0);
}

// The file list keeps running totals of its selection (how many files, how many of them with
// ".exe" in their names, and the single selected file), so this runs in constant time however
// many files the list holds.
void UpdateOpenInstallForFiles(frmMainForm& f) {
    AppState& s = f.state;
    FileListControl* list = f.flbFileList;
    // One marked file alone is hidden here and shown again below with the Install picture; one
    // marked among three selected leaves the button hidden.
    if (list->SelectedMarkedCount() > 0)
        f.imgOpenInstall->hide();
    if (list->SelectedCount() == 1) {
        if (!Shown(f.imgOpenInstall))
            f.imgOpenInstall->show();
        if (list->IsMarked(list->SingleSelectedIndex()))
            ShowInstallPicture(f);
        else
            ShowOpenPicture(f);
    }
    if (s.SelectAllIdle && f.chkSelectAll->Value()) {
        // Disabled around the untick, so that ApplySelectAll, if run for this change, returns
        // early and the files still selected stay selected.
        f.chkSelectAll->setEnabled(false);
        f.chkSelectAll->SetValue(false);
        f.chkSelectAll->setEnabled(true);
    }
}

void UpdateOpenInstallForEntry(frmMainForm& f) {
    AppState& s = f.state;
    const int i = f.lstCustomEntries->SelectedIndex();
    if (i < 0 || static_cast<size_t>(i) >= s.CustomEntries.size())
        return;
    const std::string& button = s.CustomEntries[static_cast<size_t>(i)].button;
    // Any other value leaves the picture as it is.
    if (button == "open")
        ShowOpenPicture(f);
    else if (button == "install")
        ShowInstallPicture(f);
}

void ResetOpenInstallButton(frmMainForm& f) {
    AppState& s = f.state;
    // Without a hover slot the picture counts as Open, so only a hidden button is reset.
    const bool install = s.HoverImages.size() > kHoverOpenInstall &&
                         s.HoverImages[kHoverOpenInstall] == DiscPath(s, kInstallOverPicture);
    if (install || !Shown(f.imgOpenInstall)) {
        ShowOpenPicture(f);
        f.imgOpenInstall->show();
    }
}
