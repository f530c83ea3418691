#pragma once

#include "config/AppState.h"
#include "platform/MessageBoxService.h"
#include "ui/CheckBoxControl.h"
#include "ui/DropDownList.h"
#include "ui/FileListControl.h"
#include "ui/FolderLister.h"
#include "ui/ImageControl.h"
#include "ui/LabelControl.h"
#include "ui/ListBoxControl.h"
#include "ui/ModalRunner.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <string>

// Where start-up finds the disc: the application folder (ending with '/') and the path of the
// configuration file.
struct DiscPaths {
    std::string appFolder;
    std::string iniPath;
};

// The main window. It owns every control of the launcher; the procedures work on them through
// a reference to the window, which also gives them the program state and the message boxes.
class frmMainForm : public QWidget {
    Q_OBJECT
public:
    // Creates the window and runs start-up on the disc, before the window is first shown.
    frmMainForm(AppState& state, MessageBoxService& messages, const DiscPaths& disc);
    ~frmMainForm() override;

    AppState& state;
    MessageBoxService& messages;
    // Modal dialogs (the destination dialogs) are shown through this; tests replace it.
    ModalRunner* modals = &execModals_;

    // Background picture of the client area (native path of the file last loaded).
    bool LoadBackground(const std::string& path);
    const std::string& BackgroundPath() const { return backgroundPath_; }
    // Brings the hover overlay above every picture and label; lists stay above it.
    void BringOverlayToFront();
    // The native window handle handed to the shell.
    uintptr_t Handle() { return static_cast<uintptr_t>(winId()); }

    // Controls, in creation order.
    ListBoxControl* lstCustomEntries;
    DropDownList* cmbSecondDropDown;
    FolderLister dirDirList;
    FileListControl* flbFileList;
    CheckBoxControl* chkSelectAll;
    DropDownList* cmbChapterSelect;
    ImageControl* imgHome;
    ImageControl* imgQVLogo;
    ImageControl* imgSave;
    ImageControl* imgOpenInstall;
    ImageControl* imgHelp;
    ImageControl* imgExitApp;
    std::array<ImageControl*, AppState::kSections> imgOka;
    ImageControl* imgButton;
    LabelControl* lblWeblink;
    LabelControl* lblIntroTextBook;
    LabelControl* lblChapter;
    LabelControl* lblIntroTextURL;
    LabelControl* lblIntroText2;
    LabelControl* lblFileHeading;
    LabelControl* lblIntroText;
    LabelControl* lblHeading1;
    LabelControl* lblSubHeading;
    LabelControl* lblBookName;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void CreateControls();
    void AttachHandlers();
    void RaiseListControls();

    ExecModalRunner execModals_;
    QPixmap background_;
    std::string backgroundPath_;
};
