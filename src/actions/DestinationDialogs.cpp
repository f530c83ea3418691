#include "actions/DestinationDialogs.h"

#include "actions/ValidateDestination.h"
#include "controls/DropDownList.h"
#include "controls/FolderTree.h"
#include "controls/LabelControl.h"
#include "forms/frmDirList.h"
#include "forms/frmMainForm.h"
#include "forms/frmSaveLoc.h"
#include "system/DisplayText.h"
#include "system/DriveKind.h"
#include "system/Process.h"

#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cerrno>

void frmSaveLoc_Load(frmSaveLoc& d) {
    d.SetPathBytes(d.owner.state.DestinationPath);
    d.txtPath->setFocus();
}

void frmSaveLoc_OKButton_Click(frmSaveLoc& d) {
    if (ValidateDestination(d.owner, d, d.PathBytes()))
        d.accept();
}

void frmSaveLoc_cmdBrowse_Click(frmSaveLoc& d) {
    frmDirList picker(d);
    if (d.owner.attachDirListEvents)
        d.owner.attachDirListEvents(picker);
    picker.Load();
    d.owner.modals->Run(picker);
}

void frmDirList_Load(frmDirList& d) {
    d.table = d.owner.mountTable ? d.owner.mountTable() : ReadMountTable();
    d.drives = MountedVolumes(d.table);
    // The drive list and the folder list start at the working folder and its drive.
    const std::string cwd = WorkingFolder();
    std::string drive = DriveRootOf(cwd, d.table);
    if (drive.empty())
        drive.push_back('/');
    if (std::find(d.drives.begin(), d.drives.end(), drive) == d.drives.end())
        d.drives.push_back(drive);
    for (const std::string& volume : d.drives)
        d.drvDriveBox->AddItem(volume);
    const int index =
        static_cast<int>(std::find(d.drives.begin(), d.drives.end(), drive) - d.drives.begin());
    {
        // Select the drive without switching the folder list to the drive's root.
        auto handler = std::move(d.drvDriveBox->onClick);
        d.drvDriveBox->onClick = nullptr;
        d.drvDriveBox->SetSelectedIndex(index);
        d.drvDriveBox->onClick = std::move(handler);
    }
    d.dirDirList->SetPath(drive, cwd);
    d.OKButton->setFocus();
}

void frmDirList_drvDriveBox_Change(frmDirList& d) {
    const int i = d.drvDriveBox->SelectedIndex();
    if (i < 0)
        return;
    const std::string drive = d.drvDriveBox->Text(i);
    // A drive's current folder: the working folder on the working folder's drive, else its root.
    const std::string cwd = WorkingFolder();
    d.dirDirList->SetPath(drive, DriveRootOf(cwd, d.table) == drive ? cwd : drive);
}

void frmDirList_dirDirList_Change(frmDirList& d) {
    d.lblSaveLocation->SetCaption(DisplayText(d.dirDirList->Path().native()));
}

void frmDirList_OKButton_Click(frmDirList& d) {
    const int i = d.drvDriveBox->SelectedIndex();
    const std::string drive = i >= 0 ? d.drvDriveBox->Text(i) : d.dirDirList->Root().native();
    // The drive as the list names it, and the drive of the folder itself, which may lie on
    // another volume mounted below the listed one.
    if (GetDriveKind(drive, d.table) == kDriveCdRom ||
        GetDriveKind(d.dirDirList->Path().native(), d.table) == kDriveCdRom) {
        d.owner.owner.messages.Show(
            {"Warning",
             "You cannot copy files to a CD-ROM drive, please select a valid drive to "
             "copy the files to.",
             MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    d.owner.SetPathBytes(d.dirDirList->Path().native());
    d.accept();
}
