#include "forms/frmMainForm.h"

#include "controls/Geometry.h"
#include "controls/ImageAccessibility.h"
#include "pictures/PngFile.h"
#include "pictures/SizedIconEngine.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <climits>
#include <vector>

// The icon and pointer are compiled into this library; make sure they are registered.
static void InitAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace {

constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

// Design places of the nine section buttons before start-up stacks the configured ones.
constexpr int kOkaDesign[AppState::kSections][2] = {
    {8, 72}, {32, 72}, {56, 72}, {80, 72}, {104, 72}, {8, 88}, {32, 88}, {56, 88}, {80, 88}};

// The installed application icon, in every size it is drawn in; each size is decoded only when
// the platform first asks for it.
//
// On X every size the icon lists is decoded and sent to the window system when the window is
// created: about 11 M instructions and a 360 KB window property for all seven, 2 M and 33 KB up
// to 64 pixels. When the program's desktop entry is installed, the desktop draws its large icons
// (task switchers, docks, menus) from the installed icon theme by the entry's name, so the window
// lists only the sizes of title bars and task bars there. Run from a folder, without an entry,
// it lists them all.
QIcon ApplicationIcon() {
    std::vector<SizedIconEngine::Picture> pictures;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        pictures.push_back({size, QStringLiteral(":/assets/app_icon_%1.png").arg(size)});
    int listedUpTo = INT_MAX;
    const QString entry = QGuiApplication::desktopFileName();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !entry.isEmpty() &&
        !QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry + ".desktop").isEmpty())
        listedUpTo = 64;
    return QIcon(new SizedIconEngine(std::move(pictures), listedUpTo));
}

QCursor HandPointer() {
    return QCursor(QPixmap::fromImage(ReadPngFile(QStringLiteral(":/assets/hand_pointer.png"))), 12,
                   1);
}

void SetTextColour(QWidget* w, int r, int g, int b) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, QColor(r, g, b));
    w->setPalette(p);
}

} // namespace

frmMainForm::frmMainForm(AppState& appState, MessageBoxService& messageBoxes,
                         const std::function<void(frmMainForm&)>& beforeControls)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint),
      state(appState), messages(messageBoxes) {
    // Before anything that assistive technology may already look at.
    InstallImageAccessibility();
    MarkOverlayWindow(*this);
    InitAssets();
    setObjectName(QStringLiteral("frmMainForm"));
    setWindowTitle(QStringLiteral("Quorvane"));
    setFixedSize(kClientWidth, kClientHeight);
    setWindowIcon(ApplicationIcon());
    setFont(DesignFont("Verdana", 8.25));
    setMouseTracking(true);

    if (beforeControls)
        beforeControls(*this);
    CreateControls();
    imgQVLogo->setAccessibleName(QStringLiteral("Publisher's web site"));
    imgExitApp->setAccessibleName(QStringLiteral("Exit"));
    imgHelp->setAccessibleName(QStringLiteral("Help"));
    imgHome->setAccessibleName(QStringLiteral("Home"));
    imgOpenInstall->setAccessibleName(QStringLiteral("Open"));
    imgSave->setAccessibleName(QStringLiteral("Save"));
    // The lists by the headings shown above them.
    flbFileList->setAccessibleName(QStringLiteral("Files"));
    lstCustomEntries->setAccessibleName(QStringLiteral("Files"));
    cmbChapterSelect->setAccessibleName(QStringLiteral("Chapter"));
    cmbSecondDropDown->setAccessibleName(QStringLiteral("Part of the chapter"));
    // The window opens with the focus on itself: no control is marked, and a stray Return
    // presses nothing; the first Tab reaches the first control.
    setFocus(Qt::OtherFocusReason);
    for (QWidget* control : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        control->installEventFilter(this);
}

frmMainForm::~frmMainForm() {
    // The image controls hold room in pictures_: they go while it is still there.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void frmMainForm::CreateControls() {
    const QFont arial8 = DesignFont("Arial", 8.25);

    // The lists get their font as they are made: each is measured once, in that font.
    lstCustomEntries = new ListBoxControl(this, "lstCustomEntries", 520, 40, 105, 18, arial8);
    lstCustomEntries->hide();

    cmbSecondDropDown = new DropDownList(this, "cmbSecondDropDown", 216, 232, 225, arial8);
    cmbSecondDropDown->hide();

    flbFileList = new FileListControl(this, "flbFileList", 216, 288, 225, 146, arial8);
    flbFileList->SetMarker(".exe");
    flbFileList->hide();

    chkSelectAll = new CheckBoxControl(this, "chkSelectAll", 216, 440, 89, 17, "Select all files");
    chkSelectAll->setFont(arial8);
    chkSelectAll->setAutoFillBackground(true);
    {
        QPalette p = chkSelectAll->palette();
        p.setColor(QPalette::Window, Qt::white);
        chkSelectAll->setPalette(p);
    }
    chkSelectAll->hide();

    cmbChapterSelect = new DropDownList(this, "cmbChapterSelect", 216, 200, 225, arial8);
    cmbChapterSelect->hide();

    imgHome = new ImageControl(this, pictures_, "imgHome", 96, 440, 33, 31);
    imgQVLogo = new ImageControl(this, pictures_, "imgQVLogo", 0, 0, 170, 60);
    imgQVLogo->setCursor(HandPointer());
    imgSave = new ImageControl(this, pictures_, "imgSave", 576, 440, 45, 31);
    imgSave->hide();
    imgOpenInstall = new ImageControl(this, pictures_, "imgOpenInstall", 528, 440, 45, 31);
    imgOpenInstall->hide();
    imgHelp = new ImageControl(this, pictures_, "imgHelp", 56, 440, 33, 31);
    imgHelp->setToolTip(QStringLiteral("Help"));
    imgExitApp = new ImageControl(this, pictures_, "imgExitApp", 16, 440, 33, 31);
    imgExitApp->setToolTip(QStringLiteral("Close"));
    for (int i = 0; i < AppState::kSections; ++i) {
        const std::string name = "imgOka(" + std::to_string(i) + ")";
        imgOka[static_cast<size_t>(i)] = new ImageControl(
            this, pictures_, name.c_str(), kOkaDesign[i][0], kOkaDesign[i][1], 16, 13);
        imgOka[static_cast<size_t>(i)]->hide();
        // One section is open at a time: assistive technology reads its button as checked.
        imgOka[static_cast<size_t>(i)]->checkable = true;
    }
    imgButton = new ImageControl(this, pictures_, "imgButton", 608, 8, 17, 17);
    imgButton->setCursor(HandPointer());
    imgButton->MakeOverlay();

    lblWeblink = new LabelControl(this, "lblWeblink", 466, 120, 97, 17, kPublisherWebAddress);
    lblWeblink->setFont(arial8);
    SetTextColour(lblWeblink, 0, 0, 192);
    lblWeblink->setCursor(HandPointer());
    lblIntroTextBook =
        new LabelControl(this, "lblIntroTextBook", 232, 192, 377, 49, "            bookname");
    lblIntroTextBook->setFont(DesignFont("Arial", 9.75, true));
    lblChapter = new LabelControl(this, "lblChapter", 448, 208, 185, 65, "Chapter");
    lblChapter->setFont(DesignFont("Arial", 8.25, true));
    lblChapter->hide();
    lblIntroTextURL = new LabelControl(this, "lblIntroTextURL", 240, 384, 361, 17,
                                       "Visit our web site for the most current product updates");
    lblIntroTextURL->setFont(DesignFont("Arial", 9.75, true, true));
    SetTextColour(lblIntroTextURL, 0, 0, 255);
    lblIntroTextURL->setCursor(HandPointer());
    lblIntroText2 = new LabelControl(this, "lblIntroText2", 240, 240, 377, 89, "IntroText 2");
    lblIntroText2->setFont(DesignFont("Arial", 9.75));
    lblFileHeading = new LabelControl(this, "lblFileHeading", 216, 272, 49, 17, "Files");
    lblFileHeading->setFont(DesignFont("Arial", 9, true));
    lblFileHeading->hide();
    lblIntroText =
        new LabelControl(this, "lblIntroText", 232, 160, 377, 33, "Welcome to the Lanterra for");
    lblIntroText->setFont(DesignFont("Arial", 14.25));
    lblHeading1 = new LabelControl(this, "lblHeading1", 216, 184, 209, 17,
                                   "Use this menu to make a selection:");
    lblHeading1->setFont(DesignFont("Arial", 9, true));
    lblHeading1->hide();
    lblSubHeading = new LabelControl(this, "lblSubHeading", 216, 144, 409, 41, "");
    lblSubHeading->setFont(DesignFont("Arial", 12, true));
    lblSubHeading->hide();
    lblBookName = new LabelControl(this, "lblBookName", 176, 32, 281, 89, "BookName");
    lblBookName->setFont(DesignFont("Arial", 14.25));

    // Lists, drop-down lists and the check box lie above every picture and label.
    RaiseListControls();

    setTabOrder(chkSelectAll, cmbChapterSelect);
    setTabOrder(cmbChapterSelect, flbFileList);
    setTabOrder(flbFileList, cmbSecondDropDown);
    setTabOrder(cmbSecondDropDown, lstCustomEntries);

    // After the lists, the keyboard reaches every picture button and link, from the top of
    // the window down and from left to right: the logo and the publisher's link, the section
    // buttons, the book's link, then the row of buttons at the bottom. The overlay never takes
    // the focus: it stands for the button beneath it.
    imgQVLogo->isLink = true;
    lblWeblink->isLink = true;
    lblIntroTextURL->isLink = true;
    std::vector<ClickableLabel*> reachable = {imgQVLogo, lblWeblink};
    reachable.insert(reachable.end(), imgOka.begin(), imgOka.end());
    for (ClickableLabel* c : std::initializer_list<ClickableLabel*>{
             lblIntroTextURL, imgExitApp, imgHelp, imgHome, imgOpenInstall, imgSave})
        reachable.push_back(c);
    QWidget* previous = lstCustomEntries;
    for (ClickableLabel* c : reachable) {
        c->SetKeyboardReachable(true);
        setTabOrder(previous, c);
        previous = c;
    }
}

void frmMainForm::RaiseListControls() {
    lstCustomEntries->raise();
    cmbSecondDropDown->raise();
    flbFileList->raise();
    chkSelectAll->raise();
    cmbChapterSelect->raise();
}

void frmMainForm::BringOverlayToFront() {
    imgButton->raise();
    RaiseListControls();
}

bool frmMainForm::LoadBackground(const std::string& path, const DiscAccess* disc) {
    backgroundPath_ = path;
    background_.Set(QImage());
    backgroundHold_.Release();
    update();
    Picture picture;
    if (path.empty() || !ReadPicture(path, pictures_, picture, nullptr, disc, true))
        return false;
    background_.Set(std::move(picture.image));
    backgroundHold_ = std::move(picture.hold);
    return !background_.IsNull();
}

void frmMainForm::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // A picture without transparency that covers the whole client area hides the window's
    // colour beneath it.
    if (!background_.CoversOpaquely(size()))
        p.fillRect(rect(), palette().window());
    background_.Draw(p, e->region());
}

void frmMainForm::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (onHelpKey)
            onHelpKey();
        return;
    }
    // Escape does nothing: the window ends only by a deliberate Exit or its close box.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

bool frmMainForm::eventFilter(QObject* watched, QEvent* e) {
    // A control hidden while it has the focus (by a change of view) hands it to the window
    // itself, not to the next control of the Tab order: as when the window opened, no control
    // is marked and the next Tab reaches the first control. Only a control hidden on its own:
    // when the whole window hides (minimised), its focus stays where it was.
    if (e->type() == QEvent::Hide && watched->isWidgetType()) {
        auto* control = static_cast<QWidget*>(watched);
        QWidget* focused = focusWidget();
        if (control->isHidden() && focused && focused != this &&
            (focused == control || control->isAncestorOf(focused)))
            setFocus(Qt::OtherFocusReason);
    }
    return QWidget::eventFilter(watched, e);
}

void frmMainForm::mouseMoveEvent(QMouseEvent* e) {
    // Moves over labels, lists and the overlay reach the window too; only bare client area
    // hides the overlay.
    if (!childAt(e->position().toPoint()) && onBareAreaMove)
        onBareAreaMove();
}
