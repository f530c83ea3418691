/*
 * Connects what the user does in the windows to the procedures that carry it out, by filling the
 * callback members of the forms and their controls. The callbacks hold their window by reference,
 * so they are valid only while that object lives at the same address. The main form also stores
 * the attach functions of two dialogs, so that those can be wired through it.
 */
#include "startup/AttachEvents.h"

#include "actions/DestinationDialogs.h"
#include "actions/HelpAndLinks.h"
#include "actions/OfferFiles.h"
#include "actions/OpenFiles.h"
#include "browse/ChapterLists.h"
#include "browse/FileSelection.h"
#include "config/FixedButtons.h"
#include "controls/Geometry.h"
#include "forms/frmChooseDisc.h"
#include "forms/frmDirList.h"
#include "forms/frmMainForm.h"
#include "forms/frmSaveLoc.h"
#include "startup/FindDiscToOpen.h"
#include "views/ButtonDispatch.h"
#include "views/HoverOverlay.h"

void AttachMainFormEvents(frmMainForm& f) {
    // Pointing at a picture button moves the overlay onto it; a press from the keyboard or by
    // assistive technology does what a click on the overlay over that button does, and leaves
    // the overlay where the pointer put it.
    const auto attach = [&f](ImageControl* button, int16_t code) {
        // The code and the button pointer are captured by value, since both are parameters that
        // end when attach returns; only the form is held by reference.
        button->onMouseMove = [&f, code, button] { ShowHoverOverlay(f, code, button); };
        button->onPress = [&f, code] { PressButton(f, code); };
    };
    // A section button's code is its index in imgOka, so imgOka[3] passes 3; the remaining buttons
    // use named codes.
    for (size_t i = 0; i < f.imgOka.size(); ++i)
        attach(f.imgOka[i], static_cast<int16_t>(i));
    attach(f.imgExitApp, kHoverExit);
    attach(f.imgHelp, kHoverHelp);
    attach(f.imgOpenInstall, kHoverOpenInstall);
    attach(f.imgSave, kHoverSave);
    attach(f.imgHome, kHoverHome);
    f.onBareAreaMove = [&f] { HideHoverOverlay(f); };
    // F1 presses the Help button, when the disc shows one.
    f.onHelpKey = [&f] {
        // Without this test the key would press a button the user cannot see.
        if (Shown(f.imgHelp))
            f.imgHelp->Press();
    };

    f.imgButton->onClick = [&f] { DispatchButtonClick(f); };
    f.imgQVLogo->onClick = [&f] { OpenLink(f, kPublisherWebAddress); };
    f.lblWeblink->onClick = [&f] { OpenLink(f, kPublisherWebAddress); };
    // BookUrl is read at the click, so an address set after attaching is the one opened.
    f.lblIntroTextURL->onClick = [&f] { OpenLink(f, f.state.BookUrl); };

    f.cmbChapterSelect->onClick = [&f] { LoadChapter(f); };
    f.cmbSecondDropDown->onClick = [&f] { LoadSubChapter(f); };
    f.flbFileList->onClick = [&f] { UpdateOpenInstallForFiles(f); };
    f.flbFileList->onDoubleClick = [&f] { OpenSelectedFiles(f); };
    f.flbFileList->onDragStart = [&f] { DragSelectedFiles(f); };
    f.flbFileList->onCopy = [&f] { CopySelectedFilesToClipboard(f); };
    f.chkSelectAll->onClick = [&f] { ApplySelectAll(f); };
    f.lstCustomEntries->onClick = [&f] { UpdateOpenInstallForEntry(f); };
    f.lstCustomEntries->onDoubleClick = [&f] { OpenCustomEntry(f); };
    f.lstCustomEntries->onDragStart = [&f] { DragCustomEntry(f); };
    f.lstCustomEntries->onCopy = [&f] { CopyCustomEntryToClipboard(f); };

    // These are plain functions that take the dialog as their argument, so they can be stored here
    // before a dialog exists.
    f.attachSaveLocEvents = AttachSaveLocEvents;
    f.attachDirListEvents = AttachDirListEvents;
}

void AttachSaveLocEvents(frmSaveLoc& d) {
    d.onLoad = [&d] { frmSaveLoc_Load(d); };
    d.onOKClick = [&d] { frmSaveLoc_OKButton_Click(d); };
    d.onBrowseClick = [&d] { frmSaveLoc_cmdBrowse_Click(d); };
}

void AttachDirListEvents(frmDirList& d) {
    d.onLoad = [&d] { frmDirList_Load(d); };
    d.onDriveChange = [&d] { frmDirList_drvDriveBox_Change(d); };
    d.onFolderChange = [&d] { frmDirList_dirDirList_Change(d); };
    d.onOKClick = [&d] { frmDirList_OKButton_Click(d); };
}

void AttachChooseDiscEvents(frmChooseDisc& d) {
    d.onLoad = [&d] { frmChooseDisc_Load(d); };
    d.onOKClick = [&d] { frmChooseDisc_OKButton_Click(d); };
    // A double click runs the same procedure as OK, so a change to that procedure affects both.
    d.onListDoubleClick = [&d] { frmChooseDisc_OKButton_Click(d); };
}
