/*
 * Compares, pixel for pixel, two grabs of the file list's viewport: one painted by the list's own
 * delegate, one by WholeRowDelegate put in its place for the moment. The fixture opens a folder of
 * awkward names in an active window. The test then takes one list through a chain of states and
 * compares after each; the states build on each other, so their order matters.
 */
#include "support/TestDisc.h"

#include "controls/FileListControl.h"
#include "controls/ListRows.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The file list paints its rows its own quick way; the rows must look exactly as the toolkit's
// item painting draws them, in every state a row can be in.
class FileRowsPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {
                 "a.txt",
                 "  two leading spaces.pdf",
                 "a name far too long for the width of the list, cut at its edge.pdf",
                 "Ünïcödé ñämé.pdf",
                 "\xe6\x96\x87\xe4\xbb\xb6.txt",        // CJK
                 "\xd9\x85\xd9\x84\xd9\x81 report.pdf", // right-to-left letters
                 "emoji \xf0\x9f\x98\x80.txt",
                 "two\nlines.txt",
                 "tab\there.txt",
                 "bad \xff\xfe bytes.txt",
                 "x.exe",
             })
            disc.File("Mixed/" + std::string(name));
        // These are z100.doc to z139.doc: with the eleven names above, 51 files for the scrolled
        // case and the count check below.
        for (int i = 0; i < 40; ++i)
            disc.File("Mixed/z" + std::to_string(100 + i) + ".doc");
        disc.WriteIni(IniWithSections({{0, "Mixed"}}));
        fx.Start(disc);
        f = fx.form.get();
        f->show();
        f->activateWindow();
        // A fatal failure in SetUp keeps the test body from running, so the body can rely on an
        // active window and a filled list.
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        fx.Click(f->imgOka[0]);
        list = f->flbFileList;
        QCoreApplication::processEvents();
        ASSERT_GT(list->Count(), 40);
    }

    // The list as it paints itself, and as the toolkit's item painting paints the same rows.
    void ExpectSameAsToolkit(const std::string& what) {
        QAbstractItemDelegate* own = list->itemDelegate();
        const QImage quick = list->viewport()->grab().toImage();
        WholeRowDelegate toolkit(list);
        list->setItemDelegate(&toolkit);
        const QImage reference = list->viewport()->grab().toImage();
        // The list gets its own delegate back before the ASSERT, which may return early: toolkit
        // is a local and must not stay set once it is destroyed.
        list->setItemDelegate(own);
        // Two null images compare equal, so an empty grab would otherwise pass.
        ASSERT_FALSE(reference.isNull()) << what;
        EXPECT_TRUE(quick == reference) << what;
    }

    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
    FileListControl* list = nullptr;
    QWidget other; // a second window, to take the activation from the launcher's
};

TEST_F(FileRowsPaintTest, RowsLookAsTheToolkitPaintsThem) {
    // Taken before any scrolling, and in window coordinates, since the mouse move is sent to the
    // window and not to the viewport.
    const QPoint hoverAt = [&] {
        const QRect r = list->visualRect(list->model()->index(3, 0));
        return list->viewport()->mapTo(f, r.center());
    }();
    struct Case {
        const char* what;
        std::function<void()> apply;
    };
    // Nothing enables the list again, so the disabled case has to come last.
    const std::vector<Case> cases = {
        {"first file selected, as a section opens", [] {}},
        {"several selected, focus in the list",
         [&] {
             list->setFocus();
             for (int i : {1, 2, 5, 6, 7})
                 list->SetSelected(i, true);
         }},
        {"the pointer over a row", [&] { QTest::mouseMove(f->windowHandle(), hoverAt); }},
        {"focus elsewhere", [&] { f->chkSelectAll->setFocus(); }},
        {"scrolled to the end", [&] { list->scrollToBottom(); }},
        {"every file selected", [&] { f->chkSelectAll->SetValue(true); }},
        {"the window inactive",
         [&] {
             other.show();
             other.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
         }},
        {"the window active again",
         [&] {
             other.hide();
             f->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(f));
         }},
        {"the list disabled", [&] { list->setEnabled(false); }},
    };
    for (const Case& c : cases) {
        c.apply();
        // Lets pending focus, hover and activation events reach the list before it is grabbed.
        QCoreApplication::processEvents();
        ExpectSameAsToolkit(c.what);
    }
}

} // namespace
