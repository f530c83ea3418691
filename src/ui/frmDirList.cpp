#include "ui/frmDirList.h"

#include "platform/DisplayText.h"
#include "platform/DriveKind.h"
#include "platform/MessageBoxService.h"
#include "ui/DropDownList.h"
#include "ui/FolderTree.h"
#include "ui/Geometry.h"
#include "ui/LabelControl.h"
#include "ui/frmSaveLoc.h"

#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// The process's working folder; "/" when it cannot be found.
std::string WorkingFolder() {
    std::string buf(4096, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return buf.c_str();
        if (errno != ERANGE || buf.size() > (1u << 20))
            return "/";
        buf.resize(buf.size() * 2);
    }
}

} // namespace

frmDirList::frmDirList(frmSaveLoc& owner, MessageBoxService& messages)
    : QDialog(&owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner_(owner), messages_(messages) {
    setObjectName(QStringLiteral("frmDirList"));
    setWindowTitle(QStringLiteral("Select A Location"));
    // The dialog's default font: the designed captions fit their places in it.
    setFont(DesignFont("Arial", 8.25));
    setFixedSize(402, 361);

    drvDriveBox = new DropDownList(this, "drvDriveBox", 8, 8, 281);
    drvDriveBox->resize(281, 21);
    dirDirList = new FolderTree(this, "dirDirList", 8, 40, 281, 276);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(312, 8, 81, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(312, 40, 81, 25);
    lblSaveLocText = new LabelControl(this, "lblSaveLocText", 8, 320, 97, 17, "Save location:");
    lblSaveLocText->setFont(DesignFont("Arial", 9, true));
    lblSaveLocation = new LabelControl(this, "lblSaveLocation", 8, 336, 385, 17, "Label1");

    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, drvDriveBox);
    setTabOrder(drvDriveBox, dirDirList);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    drvDriveBox->onClick = [this] { drvDriveBox_Change(); };
    dirDirList->onChange = [this] { dirDirList_Change(); };

    Form_Load();
}

void frmDirList::Form_Load() {
    table_ = owner_.mountTable ? owner_.mountTable() : ReadMountTable();
    drives_ = MountedVolumes(table_);
    // The drive list and the folder list start at the working folder and its drive.
    const std::string cwd = WorkingFolder();
    std::string drive = DriveRootOf(cwd, table_);
    if (drive.empty())
        drive.push_back('/');
    if (std::find(drives_.begin(), drives_.end(), drive) == drives_.end())
        drives_.push_back(drive);
    for (const std::string& d : drives_)
        drvDriveBox->AddItem(d);
    const int index =
        static_cast<int>(std::find(drives_.begin(), drives_.end(), drive) - drives_.begin());
    {
        // Select the drive without switching the folder list to the drive's root.
        auto handler = std::move(drvDriveBox->onClick);
        drvDriveBox->onClick = nullptr;
        drvDriveBox->SetSelectedIndex(index);
        drvDriveBox->onClick = std::move(handler);
    }
    dirDirList->SetPath(drive, cwd);
    OKButton->setFocus();
}

void frmDirList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOnScreen(this);
}

void frmDirList::drvDriveBox_Change() {
    const int i = drvDriveBox->SelectedIndex();
    if (i < 0)
        return;
    const std::string drive = drvDriveBox->Text(i);
    // A drive's current folder: the working folder on the working folder's drive, else its root.
    const std::string cwd = WorkingFolder();
    dirDirList->SetPath(drive, DriveRootOf(cwd, table_) == drive ? cwd : drive);
}

void frmDirList::dirDirList_Change() {
    lblSaveLocation->SetCaption(DisplayText(dirDirList->Path().native()));
}

void frmDirList::OKButton_Click() {
    const int i = drvDriveBox->SelectedIndex();
    const std::string drive = i >= 0 ? drvDriveBox->Text(i) : dirDirList->Root().native();
    // The drive as the list names it, and the drive of the folder itself, which may lie on
    // another volume mounted below the listed one.
    if (GetDriveKind(drive, table_) == kDriveCdRom ||
        GetDriveKind(dirDirList->Path().native(), table_) == kDriveCdRom) {
        messages_.Show({"Warning",
                        "You cannot copy files to a CD-ROM drive, please select a valid drive to "
                        "copy the files to.",
                        MsgIcon::Information, MsgButtons::Ok});
        return;
    }
    owner_.SetPathBytes(dirDirList->Path().native());
    accept();
}
