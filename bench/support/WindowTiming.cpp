#include "WindowTiming.h"

#include "PaintWatch.h"
#include "forms/frmMainForm.h"
#include "views/ButtonDispatch.h"

#include <QApplication>

double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Not inlined, so that a profiler can collect exactly this (--toggle-collect='*OpenUntilPainted*').
__attribute__((noinline)) void OpenUntilPainted(frmMainForm& form) {
    PaintWatch watch;
    form.flbFileList->viewport()->installEventFilter(&watch);
    form.imgOka[0]->onMouseMove();
    DispatchButtonClick(form);
    while (!watch.painted)
        QApplication::processEvents();
    form.flbFileList->viewport()->removeEventFilter(&watch);
}
