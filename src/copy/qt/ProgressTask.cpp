#include "copy/qt/ProgressTask.h"

#include "copy/qt/EndOnSignals.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <thread>

namespace {
// The first loop's exit code when the window is due.
constexpr int kShowWindow = 1;
} // namespace

TaskEnd RunWithProgress(QWidget* owner, const CopyProgressView& what,
                        const std::atomic<std::uint64_t>& bytesDone,
                        const std::atomic<std::uint64_t>& bytesTotal, std::atomic<bool>& cancel,
                        const std::function<void()>& work, int showAfterMs) {
    CopyProgressWindow window(owner);
    bool cancelled = false;
    window.onCancel = [&] {
        cancelled = true;
        cancel = true;
    };
    const auto view = [&] {
        CopyProgressView v = what;
        v.bytesDone = bytesDone.load(std::memory_order_relaxed);
        v.bytesTotal = bytesTotal.load(std::memory_order_relaxed);
        v.filesTotal = std::max(v.filesTotal, 1);
        v.cancelling = cancelled;
        return v;
    };
    QTimer refresh;
    refresh.setInterval(50);
    QObject::connect(&refresh, &QTimer::timeout, &window, [&] { window.Show(view()); });

    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        work();
        finished = true;
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.exit(0); }, Qt::QueuedConnection);
    });
    int code = 0;
    if (!finished && !TerminationRequested()) {
        // A moment without the window: the user's clicks wait meanwhile, so that nothing else
        // starts while the work runs.
        QTimer::singleShot(showAfterMs, &loop, [&loop] { loop.exit(kShowWindow); });
        code = loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (code == kShowWindow && !finished && !TerminationRequested()) {
            window.Show(view());
            window.show();
            refresh.start();
            code = loop.exec();
        }
    }
    // The loop also returns when the whole program is asked to end: the work is stopped then,
    // and its end waited for.
    const bool ending = TerminationRequested() || (code != 0 && code != kShowWindow);
    if (!finished || ending)
        cancel = true;
    worker.join();
    refresh.stop();
    window.hide();
    if (ending)
        return TaskEnd::Ending;
    return cancelled ? TaskEnd::Cancelled : TaskEnd::Done;
}
