/*
 * The main window is started on a made-up disc, and its layout, pictures, hover overlay, clicks
 * and accessible buttons are checked. Each test fills a TestDisc and writes its ini before
 * FormFixture::Start, since the window is built from them. Afterwards the test reads the controls
 * from fx.form, the program's state from fx.state and the messages from fx.messages. Tests that
 * send real mouse events also show the window and wait until it is exposed. Hovering puts one
 * shared overlay, imgButton, over the button under the pointer, and that overlay takes the click.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "ui/ListPlace.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(StartupWindowTest, WindowAndControlsStartAsDesigned) {
    TestDisc disc;
    disc.Folder("A");
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    EXPECT_EQ(f.windowTitle(), "Quorvane");
    EXPECT_EQ(f.size(), QSize(640, 480));
    // Equal minimum and maximum sizes mean the user cannot resize the window, so the fixed places
    // below stay valid.
    EXPECT_EQ(f.minimumSize(), f.maximumSize());
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(f.windowIcon().isNull());

    struct Place {
        QWidget* control;
        QRect rect;
        bool shown;
    };
    // Places are in window pixels. Some hidden controls share room with visible ones: lblChapter
    // starts at (448, 208), inside lblIntroTextBook, which covers x 232 to 608 and y 192 to 240.
    // The shown flag therefore matters as much as the rectangle.
    const Place places[] = {
        {f.chkSelectAll, {216, 440, 89, 17}, false},
        {f.imgQVLogo, {0, 0, 170, 60}, true},
        {f.imgHome, {96, 440, 33, 31}, true},
        {f.imgHelp, {56, 440, 33, 31}, true},
        {f.imgExitApp, {16, 440, 33, 31}, true},
        {f.imgSave, {576, 440, 45, 31}, false},
        {f.imgOpenInstall, {528, 440, 45, 31}, false},
        {f.lblWeblink, {466, 120, 97, 17}, true},
        {f.lblIntroTextBook, {232, 192, 377, 49}, true},
        {f.lblChapter, {448, 208, 185, 65}, false},
        {f.lblIntroTextURL, {240, 384, 361, 17}, true},
        {f.lblIntroText2, {240, 240, 377, 89}, true},
        {f.lblFileHeading, {216, 272, 49, 17}, false},
        {f.lblIntroText, {232, 160, 377, 33}, true},
        {f.lblHeading1, {216, 184, 209, 17}, false},
        {f.lblSubHeading, {216, 144, 409, 41}, false},
        {f.lblBookName, {176, 32, 281, 89}, true},
    };
    for (const Place& p : places) {
        EXPECT_EQ(p.control->geometry(), p.rect) << p.control->objectName().toStdString();
        EXPECT_EQ(Shown(p.control), p.shown) << p.control->objectName().toStdString();
    }
    // Kept out of the table because the list's height is cut to whole rows and depends on the
    // font. With rows of 17 pixels, for example, heights from 130 to 146 pass.
    ExpectListAt(f.flbFileList, {216, 288, 225, 146});
    EXPECT_FALSE(Shown(f.flbFileList));
    // Only the positions of the two drop-downs are checked; their sizes are left open.
    EXPECT_EQ(f.cmbChapterSelect->pos(), QPoint(216, 200));
    EXPECT_EQ(f.cmbSecondDropDown->pos(), QPoint(216, 232));
    EXPECT_EQ(f.lblChapter->Caption(), "");
    // The same book name appears twice, in quotation marks within the introduction and bare in the
    // title label.
    EXPECT_EQ(f.lblIntroTextBook->Caption(), "\"Test Book\"");
    EXPECT_EQ(f.lblBookName->Caption(), "Test Book");
    EXPECT_EQ(f.lblIntroText->Caption(), "Welcome one");
    EXPECT_EQ(f.lblIntroText2->Caption(), "Welcome two");
    EXPECT_EQ(f.lblWeblink->Caption(), "www.quorvane.com");
    EXPECT_EQ(f.imgHelp->toolTip(), "Help");
    EXPECT_EQ(f.imgExitApp->toolTip(), "Close");
    // The hand pointer on the four controls that have it, hot spot at the finger tip.
    for (QWidget* w : std::initializer_list<QWidget*>{f.imgQVLogo, f.imgButton, f.lblWeblink,
                                                      f.lblIntroTextURL}) {
        EXPECT_EQ(w->cursor().shape(), Qt::BitmapCursor) << w->objectName().toStdString();
        EXPECT_EQ(w->cursor().hotSpot(), QPoint(12, 1));
        EXPECT_EQ(w->cursor().pixmap().size(), QSize(32, 32));
    }
    // The window opens at Home, so the Home button already carries its "over" picture as the mark
    // of the open page. Opening a section puts the normal picture back.
    EXPECT_EQ(f.imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home_over.gif");
    EXPECT_TRUE(fx.state.AtHome);
    EXPECT_TRUE(fx.messages.shown.empty());
}

TEST(StartupWindowTest, ConfiguredButtonsStackDownTheLeftEdge) {
    // The section numbers to configure, and whether number 8, the ninth, is among them.
    struct Case {
        std::vector<int> shown;
        bool ninth;
    };
    // The first case leaves gaps in the numbering to show that hidden sections take no room; the
    // second fills the whole column.
    const Case cases[] = {{{1, 3}, false}, {{0, 1, 2, 3, 4, 5, 6, 7, 8}, true}};
    for (const Case& c : cases) {
        TestDisc disc;
        std::vector<std::pair<int, std::string>> sections;
        for (int n : c.shown)
            sections.emplace_back(n, "F" + std::to_string(n));
        disc.WriteIni(IniWithSections(sections));
        FormFixture fx;
        fx.Start(disc);
        // Counts the buttons placed so far, and the position follows it instead of n. Sections 1
        // and 3 thus land at y = 144 and 176. With all nine, the last sits at 144 + 32 * 8 = 400,
        // and its 32-pixel step ends at 432, above the bottom row of buttons at 440.
        int k = 0;
        for (int n = 0; n < 9; ++n) {
            ImageControl* b = fx.form->imgOka[static_cast<size_t>(n)];
            const bool placed = std::find(c.shown.begin(), c.shown.end(), n) != c.shown.end();
            EXPECT_EQ(Shown(b), placed) << n;
            if (placed) {
                EXPECT_EQ(b->pos(), QPoint(0, 144 + 32 * k)) << n;
                EXPECT_TRUE(b->HasPicture());
                ++k;
            }
        }
        // The list keeps 14 entries however many sections are configured, so an index means the
        // same button in both cases. A missing ninth section leaves entry 8 empty instead of
        // shortening the list.
        EXPECT_EQ(fx.state.HoverImages.size(), 14u);
        EXPECT_EQ(fx.state.HoverImages[8].empty(), !c.ninth);
    }
}

TEST(StartupWindowTest, CustomEntriesFillTheirListWhichStaysHidden) {
    TestDisc disc;
    // The items are numbered from 1 in the ini but from 0 in the list, so ITEM_1 is Text(0) and
    // ITEM_3 is Text(2).
    disc.WriteIni(IniWithSections({{8, "Web"}}, "show_custom_items=1\n[ITEM_1]\nname=One\n"
                                                "[ITEM_2]\nname=Two\n[ITEM_3]\nname=Three\n"));
    FormFixture fx;
    fx.Start(disc);
    ListBoxControl* list = fx.form->lstCustomEntries;
    // An assertion that stops the test, since the texts at 0 and 2 are read next.
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Text(0), "One");
    EXPECT_EQ(list->Text(2), "Three");
    ExpectListAt(list, QRect(216, 200, 225, 240));
    EXPECT_FALSE(Shown(list));
}

TEST(StartupWindowTest, MissingPicturesAreNamedInOneWarningAfterTheReports) {
    // The test counts on this disc having none of the pictures named below. The ini is written by
    // hand so that its one section also refers to a picture that does not exist.
    TestDisc disc(false);
    disc.WriteIni("[INIT]\nBook=B\nDefaultFolder=D\nISBNID=I\nURL=U\nShow_Oka0=1\n"
                  "Oka0_Image=gone.gif\nOka0_Abbreviation=A\nOka0_Folder=F\nOka0_Heading=H\n"
                  "welcome_text1=w\n");
    FormFixture fx;
    fx.Start(disc);
    ASSERT_FALSE(fx.messages.shown.empty());
    // The picture warning has to be the last message. Eight section reports and W2 come before it,
    // which makes ten in all, and one warning must name all the missing files instead of one box
    // appearing for each.
    const MessageBoxRequest& last = fx.messages.shown.back();
    EXPECT_EQ(last.title, "Warning");
    for (const char* name : {"backgrnd.gif", "btn_exit.gif", "btn_help.gif", "btn_open.gif",
                             "btn_save.gif", "btn_home_over.gif", "gone.gif"})
        EXPECT_NE(last.text.find(std::string("buttons/") + name), std::string::npos) << name;
    // The reports of the configuration come first: S for sections 1 ... 8, then W2.
    EXPECT_EQ(fx.messages.shown.size(), 8u + 1u + 1u);
    // The window is usable: the section button is there and clickable, though empty.
    EXPECT_TRUE(Shown(fx.form->imgOka[0]));
    EXPECT_FALSE(fx.form->imgOka[0]->HasPicture());
}

TEST(StartupWindowTest, HoverMovesTheOverlayWithPictureAndTooltip) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({{2, "A"}, {3, "B"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    f.show();
    // Mouse events are only meaningful once the window is on screen, so the test stops here if it
    // never gets there.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    struct Case {
        ImageControl* button;
        int code;
        const char* tooltip;
        const char* picture;
    };
    // For section buttons the code equals the section number, and the tooltip is empty. The
    // overlay's tooltips are its own: the Exit button itself says "Close", while the overlay over
    // it says " Exit ". Home must stay last, because the check after leaving expects its code, 13.
    const Case cases[] = {
        {f.imgOka[2], 2, "", "buttons/testbank_over.gif"},
        {f.imgOka[3], 3, "", "buttons/images_over.gif"},
        {f.imgExitApp, 9, " Exit ", "buttons/btn_exit_over.gif"},
        {f.imgHelp, 10, " Help ", "buttons/btn_help_over.gif"},
        {f.imgHome, 13, " Home ", "buttons/btn_home_over.gif"},
    };
    for (const Case& c : cases) {
        // The move is sent to the window at the button's centre. The pointer goes straight from
        // one button to the next, so the overlay must be refitted each time, including its size,
        // without being hidden in between.
        QTest::mouseMove(&f, c.button->geometry().center());
        EXPECT_EQ(fx.state.HoverCode, c.code);
        EXPECT_TRUE(Shown(f.imgButton));
        EXPECT_TRUE(f.imgButton->isEnabled());
        EXPECT_EQ(f.imgButton->pos(), c.button->pos());
        EXPECT_EQ(f.imgButton->size(), c.button->size());
        EXPECT_EQ(f.imgButton->toolTip().toStdString(), c.tooltip);
        EXPECT_EQ(f.imgButton->PicturePath(), fx.state.AppFolder + c.picture);
    }
    // Over a label the overlay stays; over bare window area it goes, keeping the code.
    QTest::mouseMove(&f, f.lblWeblink->geometry().center());
    EXPECT_TRUE(Shown(f.imgButton));
    // This point is bare: the widest visible text at that height, lblIntroText2, starts at 240 and
    // is 377 wide, so it ends before x = 617.
    QTest::mouseMove(&f, QPoint(630, 300));
    EXPECT_FALSE(Shown(f.imgButton));
    EXPECT_FALSE(f.imgButton->isEnabled());
    EXPECT_EQ(fx.state.HoverCode, 13);
}

TEST(StartupWindowTest, OverlayClickDispatchesAndMarksTheOpenSection) {
    TestDisc disc;
    disc.File("A/x.txt");
    disc.File("B/y.txt");
    disc.WriteIni(IniWithSections({{0, "A"}, {3, "B"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The hover must come first. It lays the overlay over section 3, and the click then goes to
    // the overlay, which has to find out from the hover which button was meant.
    QTest::mouseMove(&f, f.imgOka[3]->geometry().center());
    QTest::mouseClick(f.imgButton, Qt::LeftButton, {}, QPoint(5, 5));
    // The section name counts from 1 and the button index from 0, so imgOka[3] opens "Oka_4",
    // while the test's heading keeps the index 3.
    EXPECT_EQ(fx.state.CurrentSection, "Oka_4");
    EXPECT_EQ(fx.state.CurrentHeading, "Heading 3");
    // Only the open section keeps its "over" picture. Section 0 stays normal, and Home loses the
    // mark it had at start-up.
    EXPECT_EQ(f.imgOka[3]->PicturePath(), fx.state.AppFolder + "buttons/images_over.gif");
    EXPECT_EQ(f.imgOka[0]->PicturePath(), fx.state.AppFolder + "buttons/manual.gif");
    EXPECT_EQ(f.imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home.gif");
    // Help: the open section loses its mark.
    fx.Click(f.imgHelp);
    EXPECT_EQ(f.imgOka[3]->PicturePath(), fx.state.AppFolder + "buttons/images.gif");
}

TEST(StartupWindowTest, PictureButtonsAreReachableByAssistiveTechnology) {
    TestDisc disc;
    disc.File("A/x.txt");
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.imgOka[0]);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    // The button shows only a picture, so a screen reader gets its name from the section's
    // configured heading.
    EXPECT_EQ(iface->text(QAccessible::Name), "Heading 0");
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press runs on the event loop, after the call returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fx.state.CurrentSection == "Oka_1"; }));
    // Folder A holds one file, so a count of 1 shows that the press really opened the section and
    // filled its list.
    EXPECT_EQ(f.flbFileList->Count(), 1);
    // These names are independent of the tooltips: Exit is announced as "Exit" although its
    // tooltip reads "Close".
    for (auto [control, name] :
         std::initializer_list<std::pair<ImageControl*, const char*>>{{f.imgExitApp, "Exit"},
                                                                      {f.imgHelp, "Help"},
                                                                      {f.imgHome, "Home"},
                                                                      {f.imgOpenInstall, "Open"},
                                                                      {f.imgSave, "Save"}})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name), name);
    // Home through its press action.
    QAccessible::queryAccessibleInterface(f.imgHome)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    // AtHome is already true after start-up, so this check has meaning only because a section was
    // opened above. Like the first press, this one is handled later by the event loop and has to
    // be waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fx.state.AtHome; }));
}

TEST(StartupWindowTest, ExitAndTheCloseBoxEndTheWindow) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({}));
    FormFixture fx;
    fx.Start(disc);
    // The window is shown first, because a window that was never visible would pass the check
    // after the click without Exit doing anything.
    fx.form->show();
    fx.Click(fx.form->imgExitApp);
    EXPECT_FALSE(fx.form->isVisible());
    EXPECT_TRUE(fx.messages.shown.empty());
}

} // namespace
