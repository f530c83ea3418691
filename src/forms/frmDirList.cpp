/*
 * Builds the folder picker's fixed layout and turns changes in its two lists into callbacks. It
 * reads no volumes or folders itself: the drive list, the tree and the location label change only
 * through code that uses the public members.
 */
#include "forms/frmDirList.h"

#include "controls/DropDownList.h"
#include "controls/FolderTree.h"
#include "controls/Geometry.h"
#include "controls/LabelControl.h"
#include "forms/DialogButtons.h"
#include "forms/frmSaveLoc.h"

#include <QPushButton>

// The owner is also the Qt parent, so the picker stays above it and is deleted with it if it still
// exists then.
frmDirList::frmDirList(frmSaveLoc& ownerDialog)
    : QDialog(&ownerDialog, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner(ownerDialog) {
    setObjectName(QStringLiteral("frmDirList"));
    setWindowTitle(QStringLiteral("Select A Location"));
    // The dialog's default font: the designed captions fit their places in it.
    setFont(DesignFont("Arial", 8.25));
    setFixedSize(402, 361);

    drvDriveBox = new DropDownList(this, "drvDriveBox", 8, 8, 281);
    drvDriveBox->resize(281, 21);
    dirDirList = new FolderTree(this, "dirDirList", 8, 40, 281, 276);
    MakeOkCancelButtons(*this, OKButton, CancelButton, onOKClick);
    lblSaveLocText = new LabelControl(this, "lblSaveLocText", 8, 320, 97, 17, "Save location:");
    lblSaveLocText->setFont(DesignFont("Arial", 9, true));
    lblSaveLocation = new LabelControl(this, "lblSaveLocation", 8, 336, 385, 17, "Label1");
    // The two lists have no caption on the window; assistive technology reads them by these.
    drvDriveBox->setAccessibleName(QStringLiteral("Drive"));
    dirDirList->setAccessibleName(QStringLiteral("Folder"));

    // Tab goes from OK to Cancel, then to the drives and the folders; without these calls it would
    // follow the order of creation, lists first.
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, drvDriveBox);
    setTabOrder(drvDriveBox, dirDirList);

    // The callback is looked up at each change, so it may be attached or replaced after
    // construction, and an empty one is skipped.
    drvDriveBox->onClick = [this] {
        if (onDriveChange)
            onDriveChange();
    };
    dirDirList->onChange = [this] {
        if (onFolderChange)
            onFolderChange();
    };
}

void frmDirList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOnScreen(this);
}
