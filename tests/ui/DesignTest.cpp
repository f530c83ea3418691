/*
 * Checks the finished main window against its design: fonts, captions, colours, tab order, which
 * buttons show, their pictures and the stacking of the controls. Each test writes a small disc
 * with an INI file, starts the form on it through FormFixture, and then reads the widgets or the
 * fixture's state directly. The INI has to be on the disc before Start, because the form takes its
 * sections and settings from it there. Message boxes are collected in fx.messages, so a test can
 * compare their title and text.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"

#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Names a control in failure traces and in the tab order; a control without an object name would
// appear as an empty string.
std::string Name(const QWidget* w) {
    return w->objectName().toStdString();
}

TEST(DesignTest, ControlsCarryTheirDesignedCaptionsFontsAndColours) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    // Sizes in pixels at 96 dots per inch: 8.25 pt is 11 px, 9 pt 12, 9.75 pt 13, 12 pt 16,
    // 14.25 pt 19.
    struct Case {
        QWidget* control;
        const char* caption; // nullptr: set by start-up from the disc
        int pixels;
        bool bold, underline;
        QColor text;
    };
    const QColor black(0, 0, 0);
    const Case cases[] = {
        {f.lstCustomEntries, nullptr, 11, false, false, black},
        {f.cmbSecondDropDown, nullptr, 11, false, false, black},
        {f.flbFileList, nullptr, 11, false, false, black},
        {f.chkSelectAll, "Select all files", 11, false, false, black},
        {f.cmbChapterSelect, nullptr, 11, false, false, black},
        {f.lblWeblink, "www.quorvane.com", 11, false, false, QColor(0, 0, 192)},
        {f.lblIntroTextBook, nullptr, 13, true, false, black},
        {f.lblChapter, "", 11, true, false, black},
        {f.lblIntroTextURL, "Visit our web site for the most current product updates", 13, true,
         true, QColor(0, 0, 255)},
        {f.lblIntroText2, nullptr, 13, false, false, black},
        {f.lblFileHeading, "Files", 12, true, false, black},
        {f.lblIntroText, nullptr, 19, false, false, black},
        {f.lblHeading1, "Use this menu to make a selection:", 12, true, false, black},
        {f.lblSubHeading, "", 16, true, false, black},
        {f.lblBookName, nullptr, 19, false, false, black},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.control));
        const QFont font = c.control->font();
        EXPECT_EQ(font.family(), "Arial");
        // pixelSize() is -1 for a font set in points, so this also requires a size set in pixels,
        // which does not vary with the screen's resolution.
        EXPECT_EQ(font.pixelSize(), c.pixels);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.underline(), c.underline);
        // The caption and colour columns count only for a LabelControl; for other controls in the
        // table they are not read.
        if (auto* label = dynamic_cast<LabelControl*>(c.control)) {
            EXPECT_EQ(c.control->palette().color(QPalette::WindowText), c.text);
            // Only nullptr skips the comparison. An empty string is a real expectation: lblChapter
            // and lblSubHeading must have no text after start-up.
            if (c.caption) {
                EXPECT_EQ(label->Caption(), c.caption);
            }
        }
    }
    // A drop-down list's pop-up, built when first needed, shows the entries in the list's font.
    for (DropDownList* list : {f.cmbSecondDropDown, f.cmbChapterSelect}) {
        SCOPED_TRACE(Name(list));
        const QFont font = list->view()->font();
        EXPECT_EQ(font.family(), "Arial");
        EXPECT_EQ(font.pixelSize(), 11);
    }
    EXPECT_EQ(f.chkSelectAll->text(), "Select all files");
    // The box stands on white.
    EXPECT_TRUE(f.chkSelectAll->autoFillBackground());
    // A child widget paints its Window colour only while autoFillBackground is on, so neither
    // check alone would prove a white box.
    EXPECT_EQ(f.chkSelectAll->palette().color(QPalette::Window), QColor(Qt::white));
    // A widget without a font of its own inherits its parent's, so a control that lost its Arial
    // would turn up in the loop above as Verdana.
    EXPECT_EQ(f.font().family(), "Verdana");
    EXPECT_EQ(f.font().pixelSize(), 11);
}

TEST(DesignTest, TabMovesAmongTheListsInTheirDesignedOrder) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    std::vector<std::string> order;
    QWidget* w = f.chkSelectAll;
    // The focus chain is a ring that is entered and left at the check box, so the end test must
    // come after the first step. The limit of 40 names stops a walk that keeps meeting tab stops
    // without returning to the start.
    do {
        // The chain also holds widgets that Tab passes over, hence the test of the policy bit.
        // Visibility is not asked, so the buttons of sections that the INI does not define are
        // listed too.
        if (w->focusPolicy() & Qt::TabFocus)
            order.push_back(Name(w));
        w = w->nextInFocusChain();
    } while (w != f.chkSelectAll && order.size() < 40);
    // The designed order of the lists, then the picture buttons and links that the keyboard
    // reaches as well, from the top of the window down.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "chkSelectAll",     "cmbChapterSelect", "flbFileList", "cmbSecondDropDown",
                         "lstCustomEntries", "imgQVLogo",        "lblWeblink",  "imgOka(0)",
                         "imgOka(1)",        "imgOka(2)",        "imgOka(3)",   "imgOka(4)",
                         "imgOka(5)",        "imgOka(6)",        "imgOka(7)",   "imgOka(8)",
                         "lblIntroTextURL",  "imgExitApp",       "imgHelp",     "imgHome",
                         "imgOpenInstall",   "imgSave"}));
}

TEST(DesignTest, ShowHelpDecidesWhetherHelpIsShown) {
    for (const auto& [line, shown] :
         std::vector<std::pair<std::string, bool>>{{"show_help=0", false}, {"show_help=1", true}}) {
        TestDisc disc;
        std::string ini = IniWithSections({{0, "A"}});
        // Both settings are 11 characters long. The text from IniWithSections must contain
        // show_help=1, because otherwise find gives npos and replace throws. The second case puts
        // the same text back and so checks the unchanged file.
        ini.replace(ini.find("show_help=1"), 11, line);
        disc.WriteIni(ini);
        FormFixture fx;
        fx.Start(disc);
        EXPECT_EQ(Shown(fx.form->imgHelp), shown) << line;
        EXPECT_TRUE(Shown(fx.form->imgExitApp));
        EXPECT_TRUE(Shown(fx.form->imgHome));
    }
}

TEST(DesignTest, AClickAtHomeLeavesOpenInstallHidden) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    // Both clicks act on the same form, so Home is tried in the state that the click on Help left
    // behind.
    for (ImageControl* button : {fx.form->imgHelp, fx.form->imgHome}) {
        fx.Click(button);
        EXPECT_TRUE(fx.state.AtHome);
        EXPECT_FALSE(Shown(fx.form->imgOpenInstall)) << Name(button);
    }
}

TEST(DesignTest, TheNinthButtonOpensItsFolderUnlessCustomItemsAreOne) {
    struct Case {
        const char* setting;
        bool custom;
        const char* openNames; // the file that code 11 tried to open
    };
    // Only the value 1 turns the custom entries on; 0, 2 and a missing line all give the folder's
    // file list. The [ITEM_1] entry is in the INI in every case, so the setting alone makes the
    // difference.
    const Case cases[] = {
        {"show_custom_items=1\n", true, "MISSING.PDF"},
        {"show_custom_items=0\n", false, "X.TXT"},
        {"show_custom_items=2\n", false, "X.TXT"},
        {"", false, "X.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        TestDisc disc;
        disc.File("Web/x.txt");
        disc.File("A/y.txt");
        disc.WriteIni(IniWithSections({{0, "A"}, {8, "Web"}},
                                      std::string(c.setting) +
                                          "[ITEM_1]\nname=Guide\nfile=missing.pdf\nbutton=open\n"));
        FormFixture fx;
        fx.Start(disc);
        // Forget what start-up reported, so that the one message counted below comes from the
        // clicks.
        fx.messages.shown.clear();
        frmMainForm& f = *fx.form;
        fx.Click(f.imgOka[8]);
        // The buttons are indexed from 0 and the section names count from 1: index 8 is Oka_9.
        EXPECT_EQ(fx.state.CurrentSection, "Oka_9");
        EXPECT_EQ(Shown(f.lstCustomEntries), c.custom);
        EXPECT_EQ(Shown(f.flbFileList), !c.custom);
        if (!c.custom) {
            // Nothing is selected by hand here, so the first file must already be selected for
            // Open to have a file to name.
            ASSERT_TRUE(f.flbFileList->IsSelected(0));
        }
        // The selected file is gone before Open: OpenSelectedFiles names it, OpenCustomEntry
        // names the entry's file.
        fs::remove(disc.dir() / "Web/x.txt");
        fx.Click(f.imgOpenInstall);
        ASSERT_EQ(fx.messages.shown.size(), 1u);
        EXPECT_EQ(fx.messages.shown[0].title, "Warning");
        // rfind with start position 0 can match only at the beginning, which makes this a prefix
        // test. The file on the disc is x.txt, and the message must give it in capitals, as "File:
        // X.TXT".
        EXPECT_EQ(fx.messages.shown[0].text.rfind(std::string("File: ") + c.openNames, 0), 0u)
            << fx.messages.shown[0].text;
    }
}

TEST(DesignTest, AClickRestoresTheNormalPicturesOfHiddenButtonsButNotOfAHiddenNinth) {
    TestDisc disc;
    disc.File("A/x.txt");
    std::string extra = "Oka2_Image=testbank.gif\n"; // a hidden section with a picture named
    disc.WriteIni(IniWithSections({{0, "A"}, {3, "B"}}, extra));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    ASSERT_FALSE(Shown(f.imgOka[2]));
    ASSERT_FALSE(Shown(f.imgOka[8]));
    fx.Click(f.imgOka[0]);
    const std::string buttons = fx.state.AppFolder + "buttons/";
    EXPECT_EQ(f.imgOka[0]->PicturePath(), buttons + "manual_over.gif");
    // The loop leaves out button 0, which now shows its over picture, and button 8, which is
    // hidden and keeps an empty path. Hidden buttons between them are included: for n = 2 the path
    // must end in testbank.gif.
    for (size_t n = 1; n < 8; ++n)
        EXPECT_EQ(f.imgOka[n]->PicturePath(), buttons + fx.state.SectionImages[n]) << n;
    // The number in Oka2_Image is the index from 0, so the key belongs to the third button.
    EXPECT_EQ(fx.state.SectionImages[2], "testbank.gif");
    EXPECT_TRUE(f.imgOka[2]->HasPicture());
    EXPECT_EQ(f.imgOka[8]->PicturePath(), "");
    EXPECT_EQ(f.imgHelp->PicturePath(), buttons + "btn_help.gif");
    EXPECT_EQ(f.imgHome->PicturePath(), buttons + "btn_home.gif");
}

TEST(DesignTest, TheOverlayLiesAbovePicturesAndLabelsAndBelowTheLists) {
    TestDisc disc;
    disc.File("A/x.txt");
    disc.WriteIni(IniWithSections({{0, "A"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    f.show();
    // childAt at the end finds only visible children, so the form must really be on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    fx.Click(f.imgOka[0]);
    // The pointer on Save brings the overlay over that button, which the last check relies on.
    UserMove(f.imgSave, QPoint(4, 4));
    // Stacking: later children lie above earlier ones.
    const QObjectList children = f.children();
    // A widget's place among the form's children, or -1 if it is not a direct child. Only the
    // order of two places matters, so children that are not widgets may lie between them.
    const auto at = [&](QWidget* w) { return children.indexOf(w); };
    const int overlay = at(f.imgButton);
    for (QObject* o : children) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == f.imgButton)
            continue;
        const bool list = w == f.flbFileList || w == f.lstCustomEntries ||
                          w == f.cmbChapterSelect || w == f.cmbSecondDropDown ||
                          w == f.chkSelectAll;
        // Widgets that are neither one of these five controls nor a ClickableLabel have no
        // required place and pass unchecked.
        if (list) {
            EXPECT_GT(at(w), overlay) << Name(w);
        } else if (dynamic_cast<ClickableLabel*>(w)) {
            EXPECT_LT(at(w), overlay) << Name(w);
        }
    }
    // Where the overlay covers a button, it takes the pointer.
    EXPECT_EQ(f.childAt(f.imgSave->geometry().center()), f.imgButton);
}

} // namespace
