#include "copy/qt/ProgressTask.h"

#include "copy/qt/EndOnSignals.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// The loop's exit codes: the work has returned, the window is due, a cancel was waited for long
// enough. Any other code is the program's end (QCoreApplication::exit).
constexpr int kWorkDone = 0;
constexpr int kShowWindow = 1;
constexpr int kGiveUp = 2;

// How long a cancelled task is waited for before it is left to end by itself.
constexpr auto kGiveUpAfter = std::chrono::milliseconds(250);

// What the worker thread and the call share: the worker may outlive the call.
struct Task {
    explicit Task(std::function<void()> w) : work(std::move(w)) {}
    std::function<void()> work;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    QEventLoop* loop = nullptr; // told the end while the call waits, null once it has returned
};

// Runs on the worker thread.
void RunTask(const std::shared_ptr<Task>& task) {
    task->work();
    std::lock_guard lock(task->mutex);
    task->finished = true;
    if (task->loop)
        QMetaObject::invokeMethod(
            task->loop, [loop = task->loop] { loop->exit(kWorkDone); }, Qt::QueuedConnection);
    task->ended.notify_all();
}

} // namespace

TaskEnd RunWithProgress(QWidget* owner, const CopyProgressView& what,
                        const std::atomic<std::uint64_t>& bytesDone,
                        const std::atomic<std::uint64_t>& bytesTotal, std::atomic<bool>& cancel,
                        std::function<void()> work, int showAfterMs) {
    CopyProgressWindow window(owner);
    QEventLoop loop;
    // After a cancel the work stops at its next check, which a read that stalls may put off for
    // long: the wait for it ends kGiveUpAfter after the cancel.
    std::optional<std::chrono::steady_clock::time_point> cancelledAt;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, [&loop] { loop.exit(kGiveUp); });
    window.onCancel = [&] {
        cancel = true;
        if (!cancelledAt) {
            cancelledAt = std::chrono::steady_clock::now();
            giveUp.start(kGiveUpAfter);
        }
    };
    const auto view = [&] {
        CopyProgressView v = what;
        v.bytesDone = bytesDone.load(std::memory_order_relaxed);
        v.bytesTotal = bytesTotal.load(std::memory_order_relaxed);
        v.filesTotal = std::max(v.filesTotal, 1);
        v.cancelling = cancelledAt.has_value();
        return v;
    };
    QTimer refresh;
    refresh.setInterval(50);
    QObject::connect(&refresh, &QTimer::timeout, &window, [&] { window.Show(view()); });

    const auto task = std::make_shared<Task>(std::move(work));
    task->loop = &loop;
    std::thread worker(RunTask, task);
    const auto finished = [&] {
        std::lock_guard lock(task->mutex);
        return task->finished;
    };
    int code = kWorkDone;
    if (!finished() && !TerminationRequested()) {
        // A moment without the window: the user's clicks wait meanwhile, so that nothing else
        // starts while the work runs.
        QTimer::singleShot(showAfterMs, &loop, [&loop] { loop.exit(kShowWindow); });
        code = loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (code == kShowWindow && !finished() && !TerminationRequested()) {
            window.Show(view());
            window.show();
            refresh.start();
            code = loop.exec();
        }
    }
    // The loop also returns when the whole program is asked to end: the work is told to stop
    // then, and waited for as after a Cancel.
    const bool ending =
        TerminationRequested() || (code != kWorkDone && code != kShowWindow && code != kGiveUp);
    std::unique_lock lock(task->mutex);
    if (!task->finished) {
        cancel = true;
        const auto deadline = cancelledAt.value_or(std::chrono::steady_clock::now()) + kGiveUpAfter;
        task->ended.wait_until(lock, deadline, [&] { return task->finished; });
    }
    const bool done = task->finished;
    task->loop = nullptr;
    lock.unlock();
    if (done) {
        worker.join();
    } else {
        // The worker waits on the disc. When its read returns it sees the cancel, drops what it
        // made and ends by itself, touching nothing of this call. Nothing waits for it, not even
        // the end of the program.
        worker.detach();
    }
    refresh.stop();
    window.hide();
    if (ending)
        return TaskEnd::Ending;
    return cancelledAt ? TaskEnd::Cancelled : TaskEnd::Done;
}
