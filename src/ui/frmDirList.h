#pragma once

#include <QDialog>
#include <string>
#include <vector>

class DropDownList;
class FolderTree;
class LabelControl;
class MessageBoxService;
class QPushButton;
class frmSaveLoc;

// The folder picker over the destination dialog: the mounted volumes in a drop-down list, the
// folders of the chosen one as a tree, and the folder that the tree has opened. OK puts that
// folder into the destination dialog's txtPath.
class frmDirList : public QDialog {
    Q_OBJECT
public:
    frmDirList(frmSaveLoc& owner, MessageBoxService& messages);

    DropDownList* drvDriveBox;
    FolderTree* dirDirList;
    QPushButton* OKButton;
    QPushButton* CancelButton;
    LabelControl* lblSaveLocText;
    LabelControl* lblSaveLocation;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void drvDriveBox_Change();
    void dirDirList_Change();
    void OKButton_Click();

    frmSaveLoc& owner_;
    MessageBoxService& messages_;
    std::string table_;
    std::vector<std::string> drives_;
};
