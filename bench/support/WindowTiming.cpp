/*
 * Drives the launcher's main window with simulated pointer events and waits until the file list
 * has been painted. PointAtFirstSection comes first and puts the pointer on the button; WarmUpOpen
 * or OpenUntilPainted then clicks it and runs the event loop until the paint or the timeout. Both
 * share OpenAndWaitForPaint, and the small functions at the top deal with the clock and the
 * display platform.
 */
#include "WindowTiming.h"

#include "PaintWatch.h"
#include "forms/frmMainForm.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>

double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Call this before the QApplication is created, since Qt picks its platform then. The last
// argument 0 keeps a QT_QPA_PLATFORM that is already set.
void UseOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// Judges by the environment alone, in the order QT_QPA_PLATFORM, Wayland, X, so it reports what
// was asked for and needs no running application.
std::string PlatformName() {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"))
        return platform;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"))
        return std::string("wayland (display ") + wayland + ")";
    if (const char* x = std::getenv("DISPLAY"))
        return std::string("xcb (X display ") + x + ")";
    return "default";
}

void PointAtFirstSection(frmMainForm& form) {
    QWindow* window = form.windowHandle();
    if (!window)
        return;
    // From bare background onto the button: the toolkit drops a move to where the pointer
    // already is, as it is after the last window's click.
    QTest::mouseMove(window, QPoint(form.width() - 10, form.height() * 5 / 8));
    QTest::mouseMove(window, form.imgOka[0]->geometry().center());
    // Lets the moves be delivered and the hover take effect before a click relies on it.
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

void ClickFirstSection(frmMainForm& form) {
    QWindow* window = form.windowHandle();
    if (!window || !form.imgButton->isVisible()) { // no pointer on the button: run the click
        // Calls the hover handler and then the click's dispatch, the order a real pointer would
        // cause.
        form.imgOka[0]->onMouseMove();
        DispatchButtonClick(form);
        return;
    }
    const QPoint button = form.imgOka[0]->geometry().center();
    // Press and release go to the window at the button's centre, so Qt itself finds the control
    // under that point.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, button);
}

namespace {

bool OpenAndWaitForPaint(frmMainForm& form, double timeoutSeconds) {
    // The first section has hover code 0. With any other code the click would land on a different
    // control, so the run stops here instead of timing the wrong action.
    if (form.imgButton->isVisible() && form.state.HoverCode != 0) {
        std::fprintf(stderr,
                     "cannot open the first section: the pointer is over another control (hover "
                     "code %d), not on the first section's button\n",
                     form.state.HoverCode);
        return false;
    }
    PaintWatch watch;
    // The list paints its contents on its viewport, so the filter goes there; it is in place
    // before the click so that a paint during the click is noticed too.
    form.flbFileList->viewport()->installEventFilter(&watch);
    const auto t0 = BenchClock::now();
    ClickFirstSection(form);
    while (!watch.painted && Seconds(t0, BenchClock::now()) < timeoutSeconds)
        QApplication::processEvents();
    form.flbFileList->viewport()->removeEventFilter(&watch);
    if (!watch.painted)
        std::fprintf(stderr,
                     "the click on the first section's button did not paint the file list within "
                     "%.0f s (is the pointer on the button?)\n",
                     timeoutSeconds);
    return watch.painted;
}

} // namespace

// Not inlined, so that a profiler can collect exactly this (--toggle-collect='*OpenUntilPainted*').
__attribute__((noinline)) bool OpenUntilPainted(frmMainForm& form, double timeoutSeconds) {
    return OpenAndWaitForPaint(form, timeoutSeconds);
}

// Does the same work under another name, so that a profiler collecting OpenUntilPainted leaves the
// warm-up out.
bool WarmUpOpen(frmMainForm& form, double timeoutSeconds) {
    return OpenAndWaitForPaint(form, timeoutSeconds);
}
