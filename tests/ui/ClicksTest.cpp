/*
 * Sends pointer moves, clicks and double clicks to a shown main form and checks which handlers run
 * and what state they leave. An image button is pointed at first, which lays the shared overlay
 * imgButton over it, and the click then goes to the overlay. Tests wrap a handler with Count once
 * the form is up, so the form's own work still runs while its runs are counted. The disc has to be
 * filled before a section is opened, because the lists show what its folders hold.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"

#include <QAbstractItemView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// A shown window on a disc; the pointer and the clicks come as the user's.
class ClicksTest : public ::testing::Test {
protected:
    // The ini file has to be on the disc before the form is built from it. The wait for exposure
    // lets the pointer events that follow reach a window that is on the screen. f only borrows the
    // form, which fx owns.
    void Start(const std::string& ini) {
        disc.WriteIni(ini);
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    }
    // Points at an image button and clicks the overlay that covers it.
    void ClickButton(ImageControl* button) {
        // The move is what brings the overlay over the button; without it the click would land
        // wherever the overlay was left, so the geometry is checked before clicking.
        UserMove(button, QPoint(5, 5));
        ASSERT_EQ(f->imgButton->geometry(), button->geometry());
        UserClick(f->imgButton, QPoint(5, 5));
    }
    // The point is in the viewport's coordinates, so events that use it go to list->viewport() and
    // not to the list itself.
    QPoint RowCenter(QAbstractItemView* list, int row) {
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    void ClickRow(QAbstractItemView* list, int row, Qt::KeyboardModifiers mods = {}) {
        UserClick(list->viewport(), RowCenter(list, row), mods);
    }
    // Counts the runs of a control's click handler, which still runs.
    int* Count(std::function<void()>& handler) {
        // The count is shared between the wrapping handler and the fixture's counters, so the
        // plain pointer returned stays valid to the end of the test, and a handler that runs while
        // the form is torn down still has a live count to write to.
        auto counter = std::make_shared<int>(0);
        // The handler is replaced in place and the earlier one is kept inside the new one, so
        // Count has to come after the form has set its handler; an empty one is counted and not
        // called.
        handler = [counter, inner = handler] {
            ++*counter;
            if (inner)
                inner();
        };
        counters.push_back(counter);
        return counter.get();
    }
    // Chooses an entry of a drop-down list the way the user does: opens it and clicks the row.
    void Choose(DropDownList* combo, int row) {
        // The rows live in a popup window of their own, which has to be exposed before the click
        // and gone again before the test goes on, or it could still take the next click.
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
        UserClick(view->viewport(), RowCenter(view, row));
        QTRY_VERIFY(!view->isVisible());
    }
    // Rows come in ascending order, not in the order of the clicks: Ctrl on row 0 after row 2
    // gives {0, 2}.
    std::vector<int> Selected() { return SelectedRows(*f->flbFileList); }

    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
    std::vector<std::shared_ptr<int>> counters;
};

TEST_F(ClicksTest, DoubleClickOnHomeFromASectionGoesHomeOnce) {
    disc.File("A/x.txt");
    Start(IniWithSections({{0, "A"}}));
    ClickButton(f->imgOka[0]);
    ASSERT_FALSE(fx.state.AtHome);
    UserMove(f->imgHome, QPoint(5, 5));
    // Counted on the overlay, since that is where the click on Home arrives; started only now so
    // that the click that opened the section is left out.
    int* dispatches = Count(f->imgButton->onClick);
    UserDoubleClick(f->imgButton, QPoint(5, 5));
    EXPECT_EQ(*dispatches, 1);
    EXPECT_TRUE(fx.state.AtHome);
    // Home keeps its highlighted look; a second click would have restored the normal one.
    EXPECT_EQ(f->imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home_over.gif");
}

TEST_F(ClicksTest, DoubleClicksOnPicturesAndLinksRunTheirClickOnce) {
    Start(IniWithSections({{0, "A"}}));
    for (ClickableLabel* control :
         std::initializer_list<ClickableLabel*>{f->imgQVLogo, f->lblWeblink, f->lblIntroTextURL}) {
        int* clicks = Count(control->onClick);
        UserDoubleClick(control, QPoint(5, 5));
        EXPECT_EQ(*clicks, 1) << control->objectName().toStdString();
        // A single click right after the double click has to count again, from 1 to 2: ignoring
        // the second half of a double click must not swallow the next real click.
        UserClick(control, QPoint(5, 5));
        EXPECT_EQ(*clicks, 2) << control->objectName().toStdString();
    }
}

TEST_F(ClicksTest, ChoosingTheShownEntryAgainChangesNothing) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        disc.File(std::string("S/Chapter 1/") + name);
    disc.File("S/Chapter 2/Figures/f1.txt");
    disc.File("S/Chapter 2/Figures/f2.txt");
    disc.File("S/Chapter 2/Slides/s1.txt");
    Start(IniWithSections({{0, "S"}}));
    ClickButton(f->imgOka[0]);
    ASSERT_EQ(f->flbFileList->Count(), 3);

    // The user selects the second file, then ticks the box: every file selected, box ticked.
    int* chapters = Count(f->cmbChapterSelect->onClick);
    // Selecting one row alone first makes the later selection {0, 1, 2} the work of the box.
    ClickRow(f->flbFileList, 1);
    UserClick(f->chkSelectAll, QPoint(6, 8));
    ASSERT_TRUE(f->chkSelectAll->Value());
    // Row 0 is the chapter already shown. A reload would clear the box, as the change to row 1
    // does further down, so the box and the selection show that nothing was loaded.
    Choose(f->cmbChapterSelect, 0);
    EXPECT_EQ(*chapters, 0);
    EXPECT_TRUE(f->chkSelectAll->Value());
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));

    // Another chapter does load, once.
    Choose(f->cmbChapterSelect, 1);
    EXPECT_EQ(*chapters, 1);
    // Chapter 2 holds the folders Figures and Slides, which fill the second list as rows 0 and 1.
    ASSERT_EQ(f->cmbSecondDropDown->Count(), 2);
    EXPECT_FALSE(f->chkSelectAll->Value());

    // The second list: choose Slides, then Slides again.
    int* subChapters = Count(f->cmbSecondDropDown->onClick);
    Choose(f->cmbSecondDropDown, 1);
    EXPECT_EQ(*subChapters, 1);
    ASSERT_EQ(f->flbFileList->Name(0), "s1.txt");
    UserClick(f->chkSelectAll, QPoint(6, 8));
    ASSERT_TRUE(f->chkSelectAll->Value());
    Choose(f->cmbSecondDropDown, 1);
    EXPECT_EQ(*subChapters, 1);
    EXPECT_EQ(f->cmbSecondDropDown->SelectedIndex(), 1);
    EXPECT_EQ(f->flbFileList->Name(0), "s1.txt");
    EXPECT_TRUE(f->chkSelectAll->Value());
}

TEST_F(ClicksTest, AClickOnAFileClearsATickedBoxEvenInAOneFileList) {
    disc.File("One/only.txt");
    Start(IniWithSections({{0, "One"}}));
    ClickButton(f->imgOka[0]);
    // Opening the section has already selected the only file, so ticking the box and clicking the
    // row both leave the selection at {0}. The box can therefore not be cleared by a change of
    // selection; the click itself has to do it.
    ASSERT_EQ(Selected(), std::vector<int>{0});
    UserClick(f->chkSelectAll, QPoint(6, 8));
    ASSERT_TRUE(f->chkSelectAll->Value());
    int* clicks = Count(f->flbFileList->onClick);
    ClickRow(f->flbFileList, 0);
    EXPECT_EQ(*clicks, 1);
    EXPECT_FALSE(f->chkSelectAll->Value());
    EXPECT_TRUE(f->chkSelectAll->isEnabled());
    EXPECT_EQ(Selected(), std::vector<int>{0});
}

TEST_F(ClicksTest, EachUserClickOnAFileRunsTheHandlerOnceAndCodeThatChangesNothingNone) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        disc.File(std::string("F/") + name);
    Start(IniWithSections({{0, "F"}}));
    ClickButton(f->imgOka[0]);
    FileListControl* list = f->flbFileList;
    int* clicks = Count(list->onClick);
    struct Step {
        int row;
        Qt::KeyboardModifiers mods;
        std::vector<int> selected;
    };
    // Each step starts from the selection the step before it left. The last one extends from row
    // 2, where the plain click set the anchor, up to row 0, and so takes in row 1.
    const Step steps[] = {
        {2, {}, {2}},                     // another file
        {2, {}, {2}},                     // the selected file again
        {0, Qt::ControlModifier, {0, 2}}, // Ctrl adds
        {2, {}, {2}},                     // one of several selected: it alone
        {0, Qt::ShiftModifier, {0, 1, 2}},
    };
    int expected = 0;
    for (const Step& s : steps) {
        ClickRow(list, s.row, s.mods);
        EXPECT_EQ(*clicks, ++expected) << s.row;
        EXPECT_EQ(Selected(), s.selected) << s.row;
    }
    // Selections set by code that change nothing run nothing.
    list->SetSelected(1, true);
    // Row 1 is still selected from the last step, so selecting it again leaves the count at 5;
    // deselecting it is a real change and brings one more run, 6.
    EXPECT_EQ(*clicks, expected);
    list->SetSelected(1, false);
    EXPECT_EQ(*clicks, expected + 1);
}

TEST_F(ClicksTest, AClickBelowTheLastFileChangesNothing) {
    disc.File("F/a.txt");
    disc.File("F/b.txt");
    disc.File("F/setup.exe");
    Start(IniWithSections({{0, "F"}}));
    ClickButton(f->imgOka[0]);
    FileListControl* list = f->flbFileList;
    // Three pixels above the viewport's lower edge; the check that follows makes sure that no row
    // reaches down there.
    const QPoint below(20, list->viewport()->height() - 3);
    ASSERT_FALSE(list->indexAt(below).isValid());

    // One row is selected and then the box ticked, so there is both a full selection and a tick
    // that a click on the empty area could undo.
    ClickRow(list, 1);
    UserClick(f->chkSelectAll, QPoint(6, 8));
    ASSERT_TRUE(f->chkSelectAll->Value());
    int* clicks = Count(list->onClick);
    int* opens = Count(list->onDoubleClick);
    UserClick(list->viewport(), below);
    UserClick(list->viewport(), below, Qt::ControlModifier);
    UserDoubleClick(list->viewport(), below);
    EXPECT_EQ(*clicks, 0);
    EXPECT_EQ(*opens, 0);
    EXPECT_TRUE(f->chkSelectAll->Value());
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(Shown(f->imgOpenInstall)); // setup.exe among several: still hidden
}

TEST_F(ClicksTest, TheCustomListAlwaysKeepsOneRowSelected) {
    Start(IniWithSections({{8, "Web"}}, "show_custom_items=1\n[ITEM_1]\nname=One\n"
                                        "[ITEM_2]\nname=Two\n[ITEM_3]\nname=Three\n"));
    ClickButton(f->imgOka[8]);
    ListBoxControl* list = f->lstCustomEntries;
    ASSERT_TRUE(Shown(list));
    ASSERT_EQ(list->SelectedIndex(), 0);
    const QPoint below(20, list->viewport()->height() - 3);
    ASSERT_FALSE(list->indexAt(below).isValid());
    // Ctrl on the selected row would deselect it in a list that allows an empty selection.
    ClickRow(list, 0, Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->SelectedIndex(), 0);
    // Row 2 is chosen so that the attempts that follow would show up both as an empty selection
    // and as a fall back to row 0.
    ClickRow(list, 2);
    ClickRow(list, 2, Qt::ControlModifier);
    UserClick(list->viewport(), below);
    UserClick(list->viewport(), below, Qt::ControlModifier);
    list->setFocus();
    // Ctrl+Space is the keyboard's way to toggle the current row, so it must not empty the
    // selection either.
    QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->SelectedIndex(), 2);
}

// The tooltip on the screen once the pointer has rested: the expected one as soon as it shows,
// else whatever shows within the time ("" for none).
QString TooltipShown(const QString& expected, int timeoutMs = 3000) {
    // Looks every 20 ms, up to 150 times with the default time. A tooltip with another text does
    // not end the wait, as it may still give way to the expected one; if it stays, it is returned
    // and appears in the failure message.
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (QToolTip::isVisible() && QToolTip::text() == expected)
            break;
        QTest::qWait(20);
    }
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(ClicksTest, TheTooltipShownOverExitHelpAndHomeIsTheOverlaysWhateverThePath) {
    disc.File("A/x.txt");
    Start(IniWithSections({{0, "A"}}));
    // Qt shows tooltips only in an active window unless a widget asks otherwise, so the window has
    // to be active before the pointer rests.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    struct Path {
        const char* what;
        QWidget* from; // where the pointer starts; it then reaches the button in one move
        ImageControl* to;
        const char* tooltip;
    };
    const Path paths[] = {
        {"bare area onto Exit", f, f->imgExitApp, " Exit "},
        {"bare area onto Help", f, f->imgHelp, " Help "},
        {"bare area onto Home", f, f->imgHome, " Home "},
        {"the overlay over Help onto Exit", f->imgHelp, f->imgExitApp, " Exit "},
        {"the overlay over Exit onto Help", f->imgExitApp, f->imgHelp, " Help "},
        {"the overlay over a section button onto Home", f->imgOka[0], f->imgHome, " Home "},
        {"the web link onto Help", f->lblWeblink, f->imgHelp, " Help "},
    };
    for (const Path& p : paths) {
        SCOPED_TRACE(p.what);
        QToolTip::hideText();
        // The point (630, 300) lies on the form's bare area. For a start on an image button, (5,
        // 5) leaves the overlay over that button, so the next move begins on the overlay and not
        // on the form.
        const QPoint start = p.from == f ? QPoint(630, 300) : QPoint(5, 5);
        UserMove(p.from, start);
        UserMove(p.to, QPoint(p.to->width() / 2, p.to->height() / 2));
        // The overlay has to lie over the target already, since its tooltip is the one expected to
        // show.
        ASSERT_EQ(f->imgButton->geometry(), p.to->geometry());
        EXPECT_EQ(TooltipShown(QString::fromLatin1(p.tooltip)).toStdString(), p.tooltip);
    }
    // A section button's overlay has no tooltip, and the button none of its own.
    QToolTip::hideText();
    UserMove(f, QPoint(630, 300));
    UserMove(f->imgOka[0], QPoint(5, 5));
    // No visible tooltip matches an empty text, so this waits the full 1500 ms, giving a wrong
    // tooltip time to appear.
    EXPECT_EQ(TooltipShown(QString(), 1500).toStdString(), "");
    QToolTip::hideText();
}

TEST_F(ClicksTest, RightAndMiddleClicksSelectAndRunNothing) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        disc.File(std::string("F/") + name);
    Start(IniWithSections({{0, "F"}, {8, "Web"}},
                          "show_custom_items=1\n[ITEM_1]\nname=One\nfile=one.txt\n"
                          "[ITEM_2]\nname=Two\nfile=setup.exe\nbutton=install\n"));
    // On the home view: the logo and the links.
    for (ClickableLabel* control :
         std::initializer_list<ClickableLabel*>{f->imgQVLogo, f->lblWeblink, f->lblIntroTextURL}) {
        int* clicks = Count(control->onClick);
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            UserClickWith(button, control, QPoint(5, 5));
            UserDoubleClickWith(button, control, QPoint(5, 5));
        }
        EXPECT_EQ(*clicks, 0) << control->objectName().toStdString();
    }

    // The file list with all three files selected.
    ClickButton(f->imgOka[0]);
    FileListControl* files = f->flbFileList;
    // Opening the section left row 0 selected, so Shift on row 2 extends the selection over all
    // three files.
    ClickRow(files, 2, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    int* fileClicks = Count(files->onClick);
    int* opens = Count(files->onDoubleClick);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        // Each combination would change the full selection if the button counted as the left one:
        // a plain click on row 1 gives {1}, Ctrl gives {0, 2} and Shift gives {0, 1}.
        for (Qt::KeyboardModifiers mods :
             {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
              Qt::KeyboardModifiers(Qt::ShiftModifier)})
            UserClickWith(button, files->viewport(), RowCenter(files, 1), mods);
        UserDoubleClickWith(button, files->viewport(), RowCenter(files, 0));
    }
    EXPECT_EQ(*fileClicks, 0);
    EXPECT_EQ(*opens, 0);
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));

    // The overlay over Home: no way home but the left button.
    UserMove(f->imgHome, QPoint(5, 5));
    // The same overlay served the section button a moment ago; the count starts after that click
    // and after the move to Home.
    int* dispatches = Count(f->imgButton->onClick);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        UserClickWith(button, f->imgButton, QPoint(5, 5));
        UserDoubleClickWith(button, f->imgButton, QPoint(5, 5));
    }
    EXPECT_EQ(*dispatches, 0);
    EXPECT_FALSE(fx.state.AtHome);

    // The custom list: the first entry stays chosen, with its Open picture.
    ClickButton(f->imgOka[8]);
    ListBoxControl* entries = f->lstCustomEntries;
    ASSERT_EQ(entries->SelectedIndex(), 0);
    // The second entry has button=install and the first has no such setting, so the picture tells
    // which entry the form has taken as chosen, apart from the row the list marks.
    const std::string picture = f->imgOpenInstall->PicturePath();
    int* entryClicks = Count(entries->onClick);
    int* entryOpens = Count(entries->onDoubleClick);
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        UserClickWith(button, entries->viewport(), RowCenter(entries, 1));
        UserDoubleClickWith(button, entries->viewport(), RowCenter(entries, 1));
    }
    EXPECT_EQ(*entryClicks, 0);
    EXPECT_EQ(*entryOpens, 0);
    EXPECT_EQ(entries->SelectedIndex(), 0);
    EXPECT_EQ(entries->selectedItems().size(), 1);
    EXPECT_EQ(f->imgOpenInstall->PicturePath(), picture);
    // The left button still chooses.
    ClickRow(entries, 1);
    EXPECT_EQ(*entryClicks, 1);
    EXPECT_NE(f->imgOpenInstall->PicturePath(), picture);
}

} // namespace
