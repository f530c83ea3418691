#include "support/TestDisc.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Counts the paints that reach the widgets it is installed on.
class PaintCount : public QObject {
public:
    std::map<QObject*, int> paints;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            ++paints[o];
        return false;
    }
};

// Opening a section paints what it changes once: a second paint of the list or of its scroll
// bar after the first frame shows nothing new.
TEST(SectionPaintsTest, OpeningASectionPaintsTheListAndItsScrollBarOnce) {
    TestDisc disc;
    for (int i = 0; i < 200; ++i)
        disc.File("Many/file " + std::to_string(1000 + i) + ".pdf");
    disc.WriteIni(IniWithSections({{0, "Many"}}));
    FormFixture fx;
    fx.Start(disc);
    frmMainForm* f = fx.form.get();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    QTest::qWait(50);

    PaintCount count;
    QWidget* viewport = f->flbFileList->viewport();
    QScrollBar* bar = f->flbFileList->verticalScrollBar();
    viewport->installEventFilter(&count);
    bar->installEventFilter(&count);
    fx.Click(f->imgOka[0]);
    QTest::qWait(100);

    ASSERT_EQ(f->flbFileList->Count(), 200);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(count.paints[viewport], 1);
    EXPECT_EQ(count.paints[bar], 1);
}

} // namespace
