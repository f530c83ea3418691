#include "support/TestDisc.h"
#include "support/UserInput.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

constexpr int kFiles = 300;

// A shown, active window on a disc with a section of many files and one of two; the file list
// of the section of many has the focus.
class FileListViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < kFiles; ++i)
            disc.File("Many/file" + std::to_string(1000 + i) + ".txt");
        disc.File("Few/a.txt");
        disc.File("Few/b.txt");
        disc.WriteIni(IniWithSections({{0, "Many"}, {1, "Few"}}));
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        Open(0);
        ASSERT_EQ(list->Count(), kFiles);
    }
    void Open(int section) {
        fx.Click(f->imgOka[static_cast<size_t>(section)]);
        list = f->flbFileList;
        list->setFocus();
        QCoreApplication::processEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(f->windowHandle(), key, mods);
    }
    QRect Rect(int row) const { return list->visualRect(list->model()->index(row, 0)); }
    bool InSight(int row) const { return list->viewport()->rect().contains(Rect(row)); }
    int RowsInSight() const { return list->viewport()->height() / Rect(0).height(); }
    std::vector<int> Selected() const { return SelectedRows(*list); }
    // A press on one row, the pointer moved with the button held through the given points of
    // the list, and the release at the last.
    void Drag(int fromRow, std::initializer_list<QPoint> through) {
        QWindow* window = f->windowHandle();
        QPoint at = list->viewport()->mapTo(f, Rect(fromRow).center());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        for (QPoint p : through) {
            at = list->viewport()->mapTo(f, p);
            QTest::mouseMove(window, at);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }

    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
    FileListControl* list = nullptr;
};

TEST_F(FileListViewTest, KeysMoveTheSelectedRowAndKeepItInSight) {
    const int rows = RowsInSight();
    ASSERT_GT(rows, 5);
    ASSERT_EQ(Selected(), std::vector<int>{0});
    struct Step {
        Qt::Key key;
        int row;
    };
    const int last = kFiles - 1;
    const Step steps[] = {
        {Qt::Key_Up, 0}, // stays at the first row
        {Qt::Key_Down, 1},
        {Qt::Key_PageDown, rows},
        {Qt::Key_PageDown, 2 * rows - 1},
        {Qt::Key_End, last},
        {Qt::Key_Down, last}, // stays at the last row
        {Qt::Key_Right, last},
        {Qt::Key_PageUp, last - (rows - 1)},
        {Qt::Key_Home, 0},
    };
    for (const Step& s : steps) {
        Key(s.key);
        SCOPED_TRACE(s.row);
        EXPECT_EQ(list->currentIndex().row(), s.row);
        EXPECT_EQ(Selected(), std::vector<int>{s.row});
        EXPECT_EQ(list->SingleSelectedIndex(), s.row);
        EXPECT_TRUE(InSight(s.row));
    }
    // At the top again, the first row is the first in sight; at the end, the last row is the
    // last, shown whole.
    EXPECT_EQ(Rect(0).top(), 0);
    Key(Qt::Key_End);
    EXPECT_EQ(Rect(last).bottom(), list->viewport()->height() - 1);
    // Shift extends the selection from the row where it started.
    Key(Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(list->SelectedCount(), kFiles);
    EXPECT_EQ(list->SingleSelectedIndex(), -1);
}

TEST_F(FileListViewTest, ClicksAndDragsOnAScrolledListSelectTheRowsUnderThePointer) {
    Key(Qt::Key_End);
    const QPoint middle(20, list->viewport()->height() / 2);
    const int row = list->indexAt(middle).row();
    ASSERT_GT(row, kFiles - RowsInSight());
    ASSERT_TRUE(Rect(row).contains(middle));
    int clicks = 0;
    list->onClick = [&] { ++clicks; };
    UserClick(list->viewport(), middle);
    EXPECT_EQ(Selected(), std::vector<int>{row});
    EXPECT_EQ(clicks, 1);
    // Upwards over three more rows.
    Drag(row, {Rect(row - 1).center(), Rect(row - 3).center()});
    EXPECT_EQ(Selected(), (std::vector<int>{row - 3, row - 2, row - 1, row}));
    // The wheel scrolls by whole rows.
    const int top = list->indexAt(QPoint(5, 0)).row();
    const QPoint at = Rect(row).center();
    QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    const int scrolled = list->indexAt(QPoint(5, 0)).row();
    EXPECT_EQ(scrolled, top - QApplication::wheelScrollLines());
    EXPECT_EQ(Rect(scrolled).top(), 0);

    // On past the last file, in a short list: the drag selects down to the last file.
    Open(1);
    ASSERT_EQ(list->Count(), 2);
    Drag(0, {Rect(1).center(), QPoint(20, list->viewport()->height() - 3)});
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
}

TEST_F(FileListViewTest, AssistiveTechnologySeesEachRowByItsFileAndState) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    ASSERT_EQ(iface->childCount(), kFiles);
    QAccessibleInterface* first = iface->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name).toStdString(), "file1000.txt");
    EXPECT_TRUE(first->state().selected);
    EXPECT_FALSE(first->state().invisible);
    EXPECT_EQ(first->parent(), iface);
    QAccessibleInterface* far = iface->child(kFiles - 1);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(iface->indexOfChild(far), kFiles - 1);
    EXPECT_TRUE(far->state().invisible); // below the rows in sight
    EXPECT_FALSE(far->state().selected);
    EXPECT_EQ(iface->child(kFiles), nullptr);
    // The row under a point of the screen.
    const QPoint onSecond = list->viewport()->mapToGlobal(Rect(1).center());
    QAccessibleInterface* second = iface->childAt(onSecond.x(), onSecond.y());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(QAccessible::Name).toStdString(), "file1001.txt");
    EXPECT_TRUE(second->rect().contains(onSecond));

    // Another folder: the rows are its files.
    Open(1);
    iface = QAccessible::queryAccessibleInterface(list);
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->child(1)->text(QAccessible::Name).toStdString(), "b.txt");
    EXPECT_FALSE(iface->child(1)->state().selected);
    UserClick(list->viewport(), Rect(1).center());
    EXPECT_TRUE(iface->child(1)->state().selected);
    EXPECT_FALSE(iface->child(0)->state().selected);
}

} // namespace
