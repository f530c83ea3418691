/*
 * Times work in two settings: a form driven inside this process and a separate child process.
 * OpenUntilPainted hangs a PaintWatch on the file list's viewport and runs the event loop until
 * its flag is set. RunChild reads the child's output through a pipe up to its end, then collects
 * the child and stops the clock.
 */
#include "WindowTiming.h"

#include "forms/frmMainForm.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

double Seconds(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

namespace {

// Notes when a widget has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        // False passes the event on, so the viewport still paints itself.
        return false;
    }
};

} // namespace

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

double RunChild(const char* self, const std::vector<std::string>& args, std::string* out) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto t0 = BenchClock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return -1;
    }
    if (pid == 0) {
        dup2(pipefd[1], 1);
        close(pipefd[0]);
        execv(self, argv.data());
        _exit(127);
    }
    // With this write end left open, the read loop below would never see the end of the output.
    close(pipefd[1]);
    char buf[256];
    ssize_t n;
    std::string text;
    // Draining the pipe before waitpid matters: a child with much output would block on a full
    // pipe while the parent waited for its exit.
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = Seconds(t0, BenchClock::now());
    if (out)
        *out = text;
    return s;
}
