// Loaded into the launcher with LD_PRELOAD, this opens the first section as the user does and
// reports the process's peak memory once the file list has been painted: when the first window
// is painted, the pointer moves onto the first section's button and clicks it (mouse events
// delivered to the window as the platform delivers them); when the list has painted, the
// process's high-water mark of resident memory (VmHWM, in KiB) is written to standard output
// and the program ends at once. Nothing of the launcher is changed, and no library is loaded
// into it beyond the toolkit's own.
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

long HighWaterKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

void Mouse(QWindow* window, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    const QPointF local(at);
    QMouseEvent e(type, local, local, window->mapToGlobal(local),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(window, &e);
}

class OpenSection : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        if (!clicked_ && w->isWindow()) {
            clicked_ = true;
            QMetaObject::invokeMethod(
                this, [this, w] { Click(w); }, Qt::QueuedConnection);
        } else if (list_ && w == list_->viewport() && list_->model()->rowCount() > 0) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::printf("%ld\n", HighWaterKiB());
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Click(QWidget* top) {
        auto* button = top->findChild<QWidget*>(QStringLiteral("imgOka(0)"));
        list_ = top->findChild<QAbstractItemView*>(QStringLiteral("flbFileList"));
        QWindow* window = top->windowHandle();
        if (!button || !list_ || !window)
            _exit(2);
        const QPoint at = button->mapTo(top, button->rect().center());
        Mouse(window, QEvent::MouseMove, at, Qt::NoButton);
        Mouse(window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(window, QEvent::MouseButtonRelease, at, Qt::NoButton);
        // The list is painted in the next passes of the event loop, or the click did not open it.
        QTimer::singleShot(10000, [] { _exit(3); });
    }

    bool clicked_ = false;
    QAbstractItemView* list_ = nullptr;
};

void InstallProbe() {
    QCoreApplication::instance()->installEventFilter(new OpenSection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
