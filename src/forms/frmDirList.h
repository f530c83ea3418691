#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include <functional>

class DropDownList;
class FolderTree;
class LabelControl;
class QPushButton;
class frmSaveLoc;

// The folder picker over the destination dialog: the mounted volumes in a drop-down list, the
// folders of the chosen one as a tree, and the folder that the tree has opened. OK puts that
// folder into the destination dialog's txtPath.
class frmDirList : public QDialog {
    Q_OBJECT
public:
    explicit frmDirList(frmSaveLoc& owner);

    frmSaveLoc& owner;

    DropDownList* drvDriveBox;
    FolderTree* dirDirList;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    LabelControl* lblSaveLocText;
    LabelControl* lblSaveLocation;

    // The mount table read when the dialog loaded, and the volumes listed in drvDriveBox.
    std::string table;
    std::vector<std::string> drives;

    // Events: the dialog was loaded (before it is shown), the drive or the opened folder
    // changed, OK was clicked.
    std::function<void()> onLoad;
    std::function<void()> onDriveChange;
    std::function<void()> onFolderChange;
    std::function<void()> onOKClick;
    void Load() {
        if (onLoad)
            onLoad();
    }

protected:
    void showEvent(QShowEvent* e) override;
};
