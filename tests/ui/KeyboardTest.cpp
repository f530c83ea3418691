#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The shown, active window on a disc; keys come as the user's, through the window system.
class KeyboardTest : public ::testing::Test {
protected:
    void Start(const std::string& ini) {
        disc.WriteIni(ini);
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        // Every click of the overlay is recorded with the hover code it acts on; the dispatch
        // itself runs for the codes whose actions stay inside the window.
        f->imgButton->onClick = [this, dispatch = f->imgButton->onClick] {
            const int16_t code = fx.state.HoverCode;
            dispatched.push_back(code);
            if (code != 11)
                dispatch();
        };
        // The links and opening files would start the desktop's programs: counted only.
        for (ClickableLabel* link : {static_cast<ClickableLabel*>(f->imgQVLogo),
                                     static_cast<ClickableLabel*>(f->lblWeblink),
                                     static_cast<ClickableLabel*>(f->lblIntroTextURL)})
            link->onClick = [this, link] { links.push_back(link); };
        f->flbFileList->onDoubleClick = [this] { ++fileOpens; };
        f->lstCustomEntries->onDoubleClick = [this] { ++entryOpens; };
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(f->windowHandle(), key, mods);
    }
    // Tabs forward until w has the focus; fails when a whole round does not reach it.
    void TabTo(QWidget* w) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != w; ++i)
            Key(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), w) << w->objectName().toStdString();
    }
    // The controls that Tab visits, from the one after the focus, once around.
    std::vector<QWidget*> TabRound() {
        std::vector<QWidget*> seen;
        for (int i = 0; i < 40; ++i) {
            Key(Qt::Key_Tab);
            QWidget* w = QApplication::focusWidget();
            if (!seen.empty() && w == seen.front())
                break;
            seen.push_back(w);
        }
        return seen;
    }

    // The pointer moves onto a picture button and clicks there, as a mouse user does.
    void PointAndClick(ImageControl* button) {
        UserMove(button, QPoint(3, 3));
        UserClick(button, QPoint(3, 3));
    }
    // The picture buttons and links that show a focus mark.
    std::vector<QObject*> Marked() {
        std::vector<QObject*> out;
        for (ClickableLabel* c : f->findChildren<ClickableLabel*>())
            if (c->ShowsFocusMark())
                out.push_back(c);
        return out;
    }

    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
    std::vector<int16_t> dispatched;
    std::vector<ClickableLabel*> links;
    int fileOpens = 0;
    int entryOpens = 0;
};

TEST_F(KeyboardTest, TabVisitsTheListsThenEveryPictureButtonAndLinkInOrder) {
    disc.File("A/x.txt");
    disc.File("B/y.txt");
    Start(IniWithSections({{0, "A"}, {3, "B"}}));
    // Home view: the window opens with the focus on itself, no control marked.
    EXPECT_EQ(QApplication::focusWidget(), f);
    const std::vector<QWidget*> home = {f->imgQVLogo, f->lblWeblink,      f->imgOka[0],
                                        f->imgOka[3], f->lblIntroTextURL, f->imgExitApp,
                                        f->imgHelp,   f->imgHome};
    EXPECT_EQ(TabRound(), home);
    // Shift+Tab goes the other way.
    TabTo(f->imgOka[3]);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), f->imgOka[0]);

    // A section view: the lists of the designed order come first.
    Key(Qt::Key_Return);
    ASSERT_EQ(fx.state.CurrentSection, "Oka_1");
    TabTo(f->imgHome);
    const std::vector<QWidget*> section = {f->imgOpenInstall, f->imgSave,   f->chkSelectAll,
                                           f->flbFileList,    f->imgQVLogo, f->lblWeblink,
                                           f->imgOka[0],      f->imgOka[3], f->imgExitApp,
                                           f->imgHelp,        f->imgHome};
    EXPECT_EQ(TabRound(), section);
}

TEST_F(KeyboardTest, ReturnAndSpacePressTheFocusedButtonThroughTheOverlaysDispatch) {
    disc.File("A/x.txt");
    disc.File("B/y.txt");
    Start(IniWithSections({{0, "A"}, {3, "B"}}));
    struct Press {
        ClickableLabel* control;
        Qt::Key key;
        int16_t code; // the hover code dispatched; -1 for a link
        std::string section;
        bool atHome;
    };
    const Press presses[] = {
        {f->imgQVLogo, Qt::Key_Return, -1, "", true},
        {f->lblWeblink, Qt::Key_Space, -1, "", true},
        {f->lblIntroTextURL, Qt::Key_Enter, -1, "", true},
        {f->imgHelp, Qt::Key_Space, 10, "", true},
        {f->imgOka[3], Qt::Key_Return, 3, "Oka_4", false},
        {f->imgOpenInstall, Qt::Key_Space, 11, "Oka_4", false},
        {f->imgSave, Qt::Key_Return, 12, "Oka_4", false},
        {f->imgOka[0], Qt::Key_Space, 0, "Oka_1", false},
        {f->imgHome, Qt::Key_Return, 13, "Oka_1", true},
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(p.control->objectName().toStdString());
        // The focus mark: the control looks different once it has the focus, also where the
        // overlay lies over it.
        const QImage before = f->grab(p.control->geometry()).toImage();
        TabTo(p.control);
        EXPECT_NE(f->grab(p.control->geometry()).toImage(), before);
        const bool picture = p.code >= 0;
        dispatched.clear();
        links.clear();
        const QRect overlay = f->imgButton->geometry();
        const int16_t pointed = fx.state.HoverCode;
        Key(p.key);
        if (picture) {
            EXPECT_EQ(dispatched, std::vector<int16_t>{p.code});
            EXPECT_TRUE(links.empty());
            // The key leaves the overlay, and what a click on it does, as the pointer left them.
            EXPECT_EQ(f->imgButton->geometry(), overlay);
            EXPECT_EQ(fx.state.HoverCode, pointed);
        } else {
            EXPECT_TRUE(dispatched.empty());
            EXPECT_EQ(links, std::vector<ClickableLabel*>{p.control});
        }
        EXPECT_EQ(fx.state.CurrentSection, p.section);
        EXPECT_EQ(fx.state.AtHome, p.atHome);
    }
    // Save's press opened the destination dialog, as its click does.
    EXPECT_EQ(fx.modals.shownCount, 1);
    // The section's mark is the same as after a click: Oka_1 highlighted, Home restored to
    // its highlighted picture by the view.
    EXPECT_EQ(f->imgOka[0]->PicturePath(), fx.state.AppFolder + "buttons/manual.gif");
    EXPECT_EQ(f->imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home_over.gif");

    // Return with Ctrl presses nothing.
    TabTo(f->imgOka[0]);
    dispatched.clear();
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dispatched.empty());

    // Exit, last: the window closes.
    TabTo(f->imgExitApp);
    dispatched.clear();
    Key(Qt::Key_Return);
    EXPECT_EQ(dispatched, std::vector<int16_t>{9});
    EXPECT_FALSE(f->isVisible());
}

TEST_F(KeyboardTest, F1IsHelpEverywhereAndEscapeDoesNothing) {
    disc.File("A/x.txt");
    Start(IniWithSections({{0, "A"}}));
    Key(Qt::Key_F1);
    EXPECT_EQ(dispatched, std::vector<int16_t>{10});
    TabTo(f->imgOka[0]);
    Key(Qt::Key_Return);
    TabTo(f->flbFileList);
    dispatched.clear();
    Key(Qt::Key_F1);
    EXPECT_EQ(dispatched, std::vector<int16_t>{10});
    // Escape, from the list and from a button: the window stays, nothing runs.
    dispatched.clear();
    Key(Qt::Key_Escape);
    TabTo(f->imgExitApp);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(dispatched.empty());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(fx.state.CurrentSection, "Oka_1");
}

TEST_F(KeyboardTest, F1DoesNothingWhenTheDiscHidesHelp) {
    std::string ini = IniWithSections({});
    ini.replace(ini.find("show_help=1"), 11, "show_help=0");
    Start(ini);
    ASSERT_FALSE(Shown(f->imgHelp));
    Key(Qt::Key_F1);
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(KeyboardTest, ReturnInTheFileListOpensTheSelectionAndInTheCustomListTheEntry) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        disc.File(std::string("F/") + name);
    Start(IniWithSections({{0, "F"}, {8, "Web"}},
                          "show_custom_items=1\n[ITEM_1]\nname=One\nfile=one.pdf\n"
                          "[ITEM_2]\nname=Two\nfile=two.pdf\n"));
    TabTo(f->imgOka[0]);
    Key(Qt::Key_Return);
    TabTo(f->flbFileList);
    Key(Qt::Key_Down); // the arrows move the selection, as in any list
    ASSERT_TRUE(f->flbFileList->IsSelected(1));
    Key(Qt::Key_Return);
    EXPECT_EQ(fileOpens, 1);
    // Nothing selected: nothing to open.
    f->flbFileList->SetSelected(1, false);
    Key(Qt::Key_Return);
    EXPECT_EQ(fileOpens, 1);

    TabTo(f->imgOka[8]);
    Key(Qt::Key_Space);
    ASSERT_TRUE(Shown(f->lstCustomEntries));
    TabTo(f->lstCustomEntries);
    Key(Qt::Key_Down);
    EXPECT_EQ(f->lstCustomEntries->SelectedIndex(), 1);
    Key(Qt::Key_Return);
    EXPECT_EQ(entryOpens, 1);
    EXPECT_EQ(fileOpens, 1);
}

// A change of view that hides the focused list, drop-down list or check box leaves the focus
// on the window itself, as when it opened: no control shows a focus mark, in that view or the
// next, until the keyboard moves the focus.
TEST_F(KeyboardTest, AHiddenFocusedControlHandsTheFocusToTheWindow) {
    disc.File("A/Ch1/x.txt");
    disc.File("A/Ch2/y.txt");
    disc.File("F/a.txt");
    disc.File("F/b.txt");
    disc.Folder("E");
    Start(IniWithSections({{0, "A"}, {1, "F"}, {2, "E"}, {8, "Web"}},
                          "show_custom_items=1\n[ITEM_1]\nname=One\nfile=one.pdf\n"));
    const QImage logo = f->grab(f->imgQVLogo->geometry()).toImage();
    const QPoint firstRow(5, 5);
    struct Case {
        const char* name;
        ImageControl* open;          // the view clicked first
        std::function<void()> focus; // then the control that takes the focus
        QWidget* focused;            //   (that one)
        ImageControl* then;          // the view that hides it
    };
    const Case cases[] = {
        {"file list, then Home", f->imgOka[1],
         [&] { UserClick(f->flbFileList->viewport(), firstRow); }, f->flbFileList, f->imgHome},
        {"file list, then the custom entries", f->imgOka[1],
         [&] { UserClick(f->flbFileList->viewport(), firstRow); }, f->flbFileList, f->imgOka[8]},
        {"check box, then the custom entries", f->imgOka[1],
         [&] { UserClick(f->chkSelectAll, QPoint(3, 3)); }, f->chkSelectAll, f->imgOka[8]},
        {"custom list, then Home", f->imgOka[8],
         [&] { UserClick(f->lstCustomEntries->viewport(), firstRow); }, f->lstCustomEntries,
         f->imgHome},
        // Reached by the keyboard; the section without anything says "Sorry, there are no …".
        {"chapter list, then an empty section", f->imgOka[0], [&] { TabTo(f->cmbChapterSelect); },
         f->cmbChapterSelect, f->imgOka[2]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointAndClick(c.open);
        c.focus();
        ASSERT_EQ(QApplication::focusWidget(), c.focused);
        PointAndClick(c.then);
        EXPECT_EQ(QApplication::focusWidget(), f);
        EXPECT_TRUE(Marked().empty());
        EXPECT_EQ(f->grab(f->imgQVLogo->geometry()).toImage(), logo);
    }
    EXPECT_EQ(fx.messages.shown.size(), 1u);

    // The keyboard is on top: Tab and Shift+Tab from the window mark the control they reach.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Marked(), std::vector<QObject*>{QApplication::focusWidget()});
    EXPECT_NE(f->grab(f->imgQVLogo->geometry()).toImage(), logo);
}

// The mark shows only where the keyboard moved the focus; a control that gets the focus
// otherwise (the window's turn to be active finding nothing focused) shows none.
TEST_F(KeyboardTest, OnlyTheKeyboardsFocusIsMarked) {
    Start(IniWithSections({}));
    const QImage logo = f->grab(f->imgQVLogo->geometry()).toImage();
    struct Case {
        Qt::FocusReason reason;
        bool marked;
    };
    const Case cases[] = {{Qt::TabFocusReason, true},
                          {Qt::OtherFocusReason, false},
                          {Qt::BacktabFocusReason, true},
                          {Qt::MouseFocusReason, false},
                          {Qt::ActiveWindowFocusReason, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        f->setFocus(Qt::OtherFocusReason);
        f->imgQVLogo->setFocus(c.reason);
        ASSERT_TRUE(f->imgQVLogo->hasFocus());
        EXPECT_EQ(f->imgQVLogo->ShowsFocusMark(), c.marked);
        EXPECT_EQ(f->grab(f->imgQVLogo->geometry()).toImage() != logo, c.marked);
    }
}

// With the pointer resting on a section button, a key that presses another button (F1, Return
// or Space on the focused one) leaves the next click, without a move, to the button under the
// pointer; the focus mark shows on the overlay where it covers the focused button.
TEST_F(KeyboardTest, AKeyPressLeavesTheNextClickToTheButtonUnderThePointer) {
    disc.File("A/x.txt");
    disc.File("B/y.txt");
    Start(IniWithSections({{0, "A"}, {3, "B"}}));
    ImageControl* resting = f->imgOka[3];
    UserMove(resting, QPoint(3, 3));
    ASSERT_EQ(f->imgButton->geometry(), resting->geometry());
    struct Case {
        const char* name;
        std::function<void()> press;
        int16_t code;
    };
    const Case cases[] = {
        {"F1", [&] { Key(Qt::Key_F1); }, 10},
        {"Return on section 0",
         [&] {
             TabTo(f->imgOka[0]);
             Key(Qt::Key_Return);
         },
         0},
        {"Space on Home",
         [&] {
             TabTo(f->imgHome);
             Key(Qt::Key_Space);
         },
         13},
        {"Return on Save",
         [&] {
             TabTo(f->imgSave);
             Key(Qt::Key_Return);
         },
         12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatched.clear();
        c.press();
        UserClick(resting, QPoint(3, 3));
        EXPECT_EQ(dispatched, (std::vector<int16_t>{c.code, 3}));
        EXPECT_EQ(fx.state.CurrentSection, "Oka_4");
        EXPECT_FALSE(fx.state.AtHome);
    }
    // A key that hides the button under the pointer (Home hides Save) leaves no button there.
    UserMove(f->imgSave, QPoint(3, 3));
    TabTo(f->imgHome);
    dispatched.clear();
    Key(Qt::Key_Return);
    UserClick(f->imgSave, QPoint(3, 3));
    EXPECT_EQ(dispatched, std::vector<int16_t>{13});
    EXPECT_TRUE(fx.state.AtHome);
    EXPECT_EQ(fx.modals.shownCount, 1); // the one Save of the table

    // The button under the pointer, focused from the keyboard: the overlay over it shows the mark.
    UserMove(resting, QPoint(3, 3));
    const QImage unmarked = f->grab(resting->geometry()).toImage();
    TabTo(resting);
    EXPECT_NE(f->grab(resting->geometry()).toImage(), unmarked);
}

} // namespace
