#pragma once

#include "config/AppState.h"
#include "controls/CheckBoxControl.h"
#include "controls/DropDownList.h"
#include "controls/FileListControl.h"
#include "controls/FolderLister.h"
#include "controls/ImageControl.h"
#include "controls/LabelControl.h"
#include "controls/ListBoxControl.h"
#include "dialogs/ModalRunner.h"
#include "pictures/BackgroundPicture.h"
#include "system/MessageBoxService.h"

#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>
#include <string>

class frmSaveLoc;
class frmDirList;

// The main window. It owns every control of the launcher; the procedures work on them through
// a reference to the window, which also gives them the program state and the message boxes.
// It runs no procedure itself: its controls' events and its own are attached by start-up.
class frmMainForm : public QWidget {
    Q_OBJECT
public:
    // Creates the window and its controls in their designed places; start-up attaches the
    // events and fills them. beforeControls, when given, runs on the bare window just before
    // its controls are made: start-up loads the background there, which needs no control and
    // no font, while the fonts are still being set up.
    frmMainForm(AppState& state, MessageBoxService& messages,
                const std::function<void(frmMainForm&)>& beforeControls = {});
    ~frmMainForm() override;

    AppState& state;
    MessageBoxService& messages;
    // Modal dialogs (the destination dialogs) are shown through this; tests replace it.
    ModalRunner* modals = &execModals_;

    // Background picture of the client area (native path of the file last loaded). False
    // when it cannot be loaded; the background is then empty.
    bool LoadBackground(const std::string& path, const DiscAccess* disc = nullptr);
    const std::string& BackgroundPath() const { return backgroundPath_; }
    // Brings the hover overlay above every picture and label; lists stay above it.
    void BringOverlayToFront();
    // The room that the window's pictures take together.
    const PictureBudget& Pictures() const { return pictures_; }
    // The native window handle handed to the shell.
    uintptr_t Handle() { return static_cast<uintptr_t>(winId()); }

    // Events. The pointer moved over bare client area (not over a control).
    std::function<void()> onBareAreaMove;
    // F1 was pressed, wherever the focus is.
    std::function<void()> onHelpKey;
    // A destination dialog or folder picker was created: start-up attaches its events here.
    std::function<void(frmSaveLoc&)> attachSaveLocEvents;
    std::function<void(frmDirList&)> attachDirListEvents;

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
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void CreateControls();
    void RaiseListControls();

    ExecModalRunner execModals_;
    // Room for every picture of the window together; declared before the controls use it.
    PictureBudget pictures_;
    BackgroundPicture background_;
    PictureHold backgroundHold_;
    std::string backgroundPath_;
};
