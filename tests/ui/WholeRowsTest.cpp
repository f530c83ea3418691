/*
 * Fills the file list and the custom list with 40 rows each and checks, in every layout the test
 * visits, that no row is cut off at the bottom. The form is really shown, and events are processed
 * after each change, so that the sizes are measured once pending layout work has run.
 */
#include "support/TestDisc.h"
#include "support/UserInput.h"
#include "ui/ListPlace.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every row the list shows, it shows whole: its inner height is a whole number of rows.
void ExpectWholeRows(QAbstractItemView* list, QRect designed) {
    SCOPED_TRACE(list->objectName().toStdString());
    ASSERT_TRUE(list->isVisible());
    // More rows than fit, so the row at index last exists.
    ASSERT_GT(list->model()->rowCount(), 30);
    ExpectListAt(list, designed);
    const int row = list->visualRect(list->model()->index(0, 0)).height();
    ASSERT_GT(row, 0);
    const int inner = list->viewport()->height();
    EXPECT_EQ(inner % row, 0) << inner << " / " << row;
    const int last = inner / row - 1;
    // QRect::bottom() is top + height - 1: with rows of 20 and an inner height of 240, last is 11
    // and its bottom 239.
    EXPECT_EQ(list->visualRect(list->model()->index(last, 0)).bottom(), inner - 1);
}

TEST(WholeRowsTest, TheListBoxesShowWholeRowsInEveryLayout) {
    TestDisc disc;
    std::string items = "show_custom_items=1\n";
    for (int i = 1; i <= 40; ++i) {
        const std::string n = std::to_string(100 + i);
        disc.File("Flat/file" + n + ".txt");
        disc.File("Chap/One/file" + n + ".txt");
        disc.File("Chap/Two/Sub/file" + n + ".txt");
        items += "[ITEM_" + std::to_string(i) + "]\nname=Entry " + n + "\n";
    }
    disc.WriteIni(IniWithSections({{0, "Flat"}, {1, "Chap"}, {8, "Web"}}, items));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm& f = *fx.form;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

    fx.Click(f.imgOka[0]);
    QCoreApplication::processEvents();
    ExpectWholeRows(f.flbFileList, {216, 200, 225, 243});
    fx.Click(f.imgOka[1]);
    QCoreApplication::processEvents();
    ExpectWholeRows(f.flbFileList, {216, 248, 225, 199});
    // Chapter Two keeps its files in a subfolder, which moves the list from 248 down to 288.
    f.cmbChapterSelect->SetSelectedIndex(1);
    QCoreApplication::processEvents();
    ExpectWholeRows(f.flbFileList, {216, 288, 225, 146});
    fx.Click(f.imgOka[8]);
    QCoreApplication::processEvents();
    ExpectWholeRows(f.lstCustomEntries, {216, 200, 225, 240});
}

} // namespace
