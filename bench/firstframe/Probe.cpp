// Loaded into a program with LD_PRELOAD, this reports the moment its first window has been
// painted and ends the program there: the time from the program's start to its first frame is
// what a benchmark measures, with nothing of the program changed. The report is one byte
// written to the descriptor named by QV_FIRST_FRAME_FD (standard output when unset); the
// program then ends at once, without its teardown, which the user does not wait for.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>
#include <unistd.h>

namespace {

class FirstFrame : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint || seen_)
            return false;
        const auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow())
            return false;
        seen_ = true;
        // The window's controls are painted in the same pass, and the frame is handed to the
        // screen before the event loop runs the next queued call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [] {
                const char* fd = std::getenv("QV_FIRST_FRAME_FD");
                const int out = fd ? std::atoi(fd) : 1;
                const char byte = 'F';
                const ssize_t written = write(out, &byte, 1);
                _exit(written == 1 ? 0 : 1);
            },
            Qt::QueuedConnection);
        return false;
    }

private:
    bool seen_ = false;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(new FirstFrame);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
