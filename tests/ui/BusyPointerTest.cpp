#include "controls/BusyListing.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"
#include "support/WatchedDisc.h"
#include "views/ButtonDispatch.h"

#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

Qt::CursorShape Pointer() {
    const QCursor* c = QGuiApplication::overrideCursor();
    return c ? c->shape() : Qt::ArrowCursor;
}

// A click that waits on the disc longer than the window may shows the busy pointer until the
// window waits for the user again; a hover reads no folder and never does.
TEST(BusyPointer, AClickThatWaitsOnTheDiscShowsTheBusyPointerUntilTheWindowIsReady) {
    TestDisc disc;
    disc.File("A/One/a.txt");
    disc.File("A/Two/b.txt");
    disc.WriteIni(IniWithSections({{0, "A"}}));
    const auto watched = std::make_shared<WatchedDisc>(FolderDiscAccess(disc.AppFolder()));
    DiscPaths paths = disc.Paths();
    paths.access = watched;
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form = CreateMainForm(state, messages, paths);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Every listing lasts at least twice the wait allowed, as a big folder on a CD does.
    watched->SlowListing(2 * kBusyPointerAfter);

    UserMove(form->imgOka[0], QPoint(4, 4));
    EXPECT_EQ(Pointer(), Qt::ArrowCursor);
    // The click's work, as the overlay's click runs it, before the event loop runs again.
    DispatchButtonClick(*form);
    ASSERT_EQ(form->cmbChapterSelect->Count(), 2);
    EXPECT_EQ(Pointer(), Qt::WaitCursor); // the section's two listings, one busy pointer
    QCoreApplication::processEvents();
    EXPECT_EQ(Pointer(), Qt::ArrowCursor);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A hover lists nothing.
    UserMove(form->imgExitApp, QPoint(6, 6));
    EXPECT_EQ(Pointer(), Qt::ArrowCursor);
    UserMove(form.get(), QPoint(630, 300)); // the pointer leaves no button under it
}

} // namespace
