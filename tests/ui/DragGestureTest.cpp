// The press and move of the pointer that drag files out of the lists, and what stays a click or a
// selection; what the drag offers is tested with the files (tests/save).
#include "support/TestDisc.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Starts the form on a disc whose first button lists four files and whose ninth lists two custom
// entries, then shows it as the active window. The tests replace the lists' callbacks with
// counters, send mouse or key events to the window, and compare the counts and the selection.
class DragGestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            disc.File(std::string("Few/") + name);
        disc.WriteIni(IniWithSections(
            {{0, "Few"}, {8, "Web"}},
            "show_custom_items=1\n[ITEM_1]\nname=One\nfile=Few\\a.txt\n[ITEM_2]\nname=Two\n"
            "file=Few\\b.txt\n"));
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        f->activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so no gesture is sent to a
        // window that never became active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    }
    // The result is in the coordinates of the list's viewport, which is what Gesture expects.
    QPoint Center(QAbstractItemView* list, int row) const {
        return list->visualRect(list->model()->index(row, 0)).center();
    }
    // A press at `at` of the list's rows area, moves through `through`, and the release at the
    // last point, as the platform delivers them.
    void Gesture(QAbstractItemView* list, QPoint at, Qt::KeyboardModifiers mods,
                 const std::vector<QPoint>& through) {
        // The events go to the top-level window, not to the list, so Qt finds the widget under the
        // press itself and keeps sending it the moves, even those past the list's edge.
        QWindow* window = f->windowHandle();
        const auto inWindow = [&](QPoint p) { return list->viewport()->mapTo(f, p); };
        QTest::mousePress(window, Qt::LeftButton, mods, inWindow(at));
        for (QPoint p : through) {
            // Keeps the last point for the release. With no moves, the release falls on the
            // pressed point and the gesture is a plain click.
            at = p;
            QTest::mouseMove(window, inWindow(at));
        }
        QTest::mouseRelease(window, Qt::LeftButton, mods, inWindow(at));
    }
    std::vector<int> Selected() const { return SelectedRows(*f->flbFileList); }

    TestDisc disc;
    FormFixture fx;
    // Borrowed from fx, which owns the form.
    frmMainForm* f = nullptr;
};

TEST_F(DragGestureTest, ASidewaysMoveFromASelectedFileDragsTheSelection) {
    fx.Click(f->imgOka[0]);
    FileListControl* list = f->flbFileList;
    ASSERT_EQ(list->Count(), 4);
    const int d = QApplication::startDragDistance();
    const int rowHeight = Center(list, 1).y() - Center(list, 0).y();
    // An offset from a row's centre: with the centre at x = 100 it is -105, which puts the pointer
    // at x = -5.
    const int left = -Center(list, 0).x() - 5; // past the list's left edge
    struct Case {
        const char* what;
        std::vector<int> before;
        int row;
        Qt::KeyboardModifiers mods;
        std::vector<QPoint> moves; // from the pressed row's centre
        int drags;
        // The rows selected at the moment the drag started; empty when none is expected.
        std::vector<int> atDrag;
        std::vector<int> after; // {-1}: not looked at
        int clicks;             // -1: not counted
    };
    // With a drag distance of 10, {d / 2, 1} is 5 pixels across and stays a click, while {d + 20,
    // 2} is 30 across and drags. A move straight down selects rows however long it is; only when
    // the pointer then leaves at the side does a drag begin, with rows 0 to 2.
    const Case cases[] = {
        {"a press and release is a click", {0}, 2, {}, {}, 0, {}, {2}, 1},
        {"a move within the drag distance is still a click",
         {0},
         2,
         {},
         {{d / 2, 1}},
         0,
         {},
         {2},
         1},
        {"a press on an unselected file selects it as a click does, then drags it",
         {0},
         2,
         {},
         {{d + 20, 2}},
         1,
         {2},
         {2},
         1},
        {"a press on one of several selected files drags them all and keeps them",
         {0, 1, 3},
         1,
         {},
         {{2, 1}, {d + 30, 4}},
         1,
         {0, 1, 3},
         {0, 1, 3},
         0},
        {"a move out of the list drags", {1}, 1, {}, {{left, d}}, 1, {1}, {1}, 0},
        {"a move down selects the rows passed",
         {0},
         0,
         {},
         {{0, 2 * rowHeight}},
         0,
         {},
         {0, 1, 2},
         -1},
        {"selecting, then leaving the list at its side drags the rows then selected",
         {0},
         0,
         {},
         {{0, 2 * rowHeight}, {left, 2 * rowHeight}},
         1,
         {0, 1, 2},
         {0, 1, 2},
         -1},
        {"a Ctrl-press that deselects the file drags nothing",
         {0, 1},
         1,
         Qt::ControlModifier,
         {{d + 20, 0}},
         0,
         {},
         {-1},
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Any click handler comes off first, so that setting the starting selection cannot run
        // one.
        list->onClick = nullptr;
        // Sets every row, on or off, so nothing selected by the previous case remains.
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, std::find(c.before.begin(), c.before.end(), i) != c.before.end());
        int drags = 0, clicks = 0;
        std::vector<int> atDrag;
        // Copies the selection inside the callback, because the release that follows could still
        // change it.
        list->onDragStart = [&] {
            ++drags;
            atDrag = Selected();
        };
        list->onClick = [&] { ++clicks; };
        const QPoint at = Center(list, c.row);
        std::vector<QPoint> moves;
        for (QPoint m : c.moves)
            moves.push_back(at + m);
        Gesture(list, at, c.mods, moves);
        EXPECT_EQ(drags, c.drags);
        EXPECT_EQ(atDrag, c.atDrag);
        if (c.after != std::vector<int>{-1}) {
            EXPECT_EQ(Selected(), c.after);
        }
        if (c.clicks >= 0) {
            EXPECT_EQ(clicks, c.clicks);
        }
        // Both lambdas refer to variables of this round, so they must be removed before those go
        // out of scope.
        list->onClick = nullptr;
        list->onDragStart = nullptr;
    }
}

TEST_F(DragGestureTest, TheCustomEntriesDragTheEntryPressedOn) {
    fx.Click(f->imgOka[8]);
    ListBoxControl* entries = f->lstCustomEntries;
    ASSERT_EQ(entries->Count(), 2);
    // Entry 0 is selected at the start, so finding 1 in the callback shows that the press moved
    // the selection before the drag began.
    ASSERT_EQ(entries->SelectedIndex(), 0);
    int drags = 0, clicks = 0, at = -1;
    entries->onDragStart = [&] {
        ++drags;
        at = entries->SelectedIndex();
    };
    entries->onClick = [&] { ++clicks; };
    const QPoint press = Center(entries, 1);
    Gesture(entries, press, {}, {press + QPoint(QApplication::startDragDistance() + 20, 1)});
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(at, 1);
    EXPECT_EQ(clicks, 1); // the press chose the row
    EXPECT_EQ(entries->SelectedIndex(), 1);
    // A press and release without a move adds a click but no drag.
    Gesture(entries, Center(entries, 0), {}, {});
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(clicks, 2);
    entries->onClick = nullptr;
    entries->onDragStart = nullptr;
}

// The desktop's Copy shortcut runs the lists' copy.
TEST_F(DragGestureTest, TheCopyShortcutRunsTheListsCopy) {
    fx.Click(f->imgOka[0]);
    int copies = 0;
    f->flbFileList->onCopy = [&] { ++copies; };
    // The shortcut acts on the list that has the focus.
    f->flbFileList->setFocus();
    QTest::keySequence(f->windowHandle(), QKeySequence::Copy);
    EXPECT_EQ(copies, 1);
    fx.Click(f->imgOka[8]);
    f->lstCustomEntries->onCopy = [&] { ++copies; };
    f->lstCustomEntries->setFocus();
    QTest::keySequence(f->windowHandle(), QKeySequence::Copy);
    // The counter runs on from 1, so exactly 2 also shows that the file list's handler did not run
    // again.
    EXPECT_EQ(copies, 2);
}

} // namespace
