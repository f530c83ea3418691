#include "WindowTiming.h"

#include "PaintWatch.h"
#include "forms/frmMainForm.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <cstdlib>

double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void UseOffscreenWithoutDisplay() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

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
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
}

void ClickFirstSection(frmMainForm& form) {
    QWindow* window = form.windowHandle();
    if (!window || !form.imgButton->isVisible()) { // no pointer on the button: run the click
        form.imgOka[0]->onMouseMove();
        DispatchButtonClick(form);
        return;
    }
    const QPoint button = form.imgOka[0]->geometry().center();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, button);
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, button);
}

namespace {

void OpenAndWaitForPaint(frmMainForm& form) {
    PaintWatch watch;
    form.flbFileList->viewport()->installEventFilter(&watch);
    ClickFirstSection(form);
    while (!watch.painted)
        QApplication::processEvents();
    form.flbFileList->viewport()->removeEventFilter(&watch);
}

} // namespace

// Not inlined, so that a profiler can collect exactly this (--toggle-collect='*OpenUntilPainted*').
__attribute__((noinline)) void OpenUntilPainted(frmMainForm& form) {
    OpenAndWaitForPaint(form);
}

void WarmUpOpen(frmMainForm& form) {
    OpenAndWaitForPaint(form);
}
