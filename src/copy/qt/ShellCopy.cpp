#include "copy/qt/ShellCopy.h"

#include "copy/CopyEngine.h"
#include "copy/qt/CopyProgressWindow.h"
#include "system/DisplayText.h"
#include "system/MessageBoxService.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

QString Display(const fs::path& p) {
    return QString::fromStdString(DisplayText(p.native()));
}

std::string DisplayName(const fs::path& p) {
    return DisplayText(p.filename().native());
}

// How long a cancelled copy is waited for before it is left to end by itself: a read of a
// scratched disc or a stalled share may take a minute, and the windows go well within half a
// second all the same.
constexpr auto kGiveUpAfter = std::chrono::milliseconds(250);

// The observer of the copying thread. It only keeps figures, which the progress window reads on
// its timer, so a file costs no allocation, lock or message between the threads. The questions
// are put to the user on the user-interface thread while the copying thread waits for the answer
// or for a cancel, whichever comes first. Once cancelled, it touches neither the window nor the
// message service again, and no file is named any more (see BeginNaming): the copying thread may
// then outlive both.
class WindowObserver : public CopyObserver {
public:
    WindowObserver(CopyProgressWindow& window, MessageBoxService& messages,
                   const std::vector<fs::path>& files, const CopyOperationHooks& hooks)
        : window_(window), messages_(messages), files_(files), hooks_(hooks) {}

    // The figures are only read for showing; no order between them is needed, so they are stored
    // without a barrier.
    void OperationStarted(int files, uint64_t bytes) override {
        filesTotal_.store(files, std::memory_order_relaxed);
        bytesTotal_.store(bytes, std::memory_order_relaxed);
    }
    void FileStarted(int index, const fs::path&, uint64_t) override {
        fileIndex_.store(index, std::memory_order_relaxed);
    }
    void BytesDone(uint64_t fileBytes, uint64_t allBytes) override {
        bytesDone_.store(allBytes, std::memory_order_relaxed);
        if (hooks_.bytesDone && !cancel_)
            hooks_.bytesDone(fileBytes);
    }
    void FileEnded(int filesDone) override {
        filesDone_.store(filesDone, std::memory_order_relaxed);
    }
    bool CancelRequested() override { return cancel_; }
    // Held while a file gets its name, so that a cancel either waits for that step or keeps it
    // from starting.
    bool BeginNaming() override {
        naming_.lock();
        if (!cancel_)
            return true;
        naming_.unlock();
        return false;
    }
    void EndNaming() override { naming_.unlock(); }

    ReplaceAnswer AskReplace(const fs::path& source, const fs::path& target) override {
        MessageBoxRequest box;
        box.title = "Confirm File Replace";
        box.text = "The folder \"" + DisplayText(target.parent_path().native()) +
                   "\" already contains a file named \"" + DisplayName(source) +
                   "\".\r\n\r\nDo you want to replace the existing file with the one you are "
                   "copying?";
        box.icon = MsgIcon::Question;
        box.buttons = MsgButtons::YesYesToAllNoCancel;
        switch (Ask(box)) {
        case MsgAnswer::Yes:
            return ReplaceAnswer::Yes;
        case MsgAnswer::YesToAll:
            return ReplaceAnswer::YesToAll;
        case MsgAnswer::No:
            return ReplaceAnswer::No;
        default:
            return ReplaceAnswer::Cancel;
        }
    }

    ErrorAnswer AskError(const fs::path& source, const fs::path& destFolder,
                         const std::string& reason) override {
        MessageBoxRequest box;
        box.title = "Error Copying File";
        box.text = "Cannot copy \"" + DisplayName(source) + "\": " + reason +
                   ".\r\n\r\nFrom: " + DisplayText(source.parent_path().native()) +
                   "\r\nTo: " + DisplayText(destFolder.native());
        box.icon = MsgIcon::Critical;
        box.buttons = MsgButtons::SkipRetryCancel;
        switch (Ask(box)) {
        case MsgAnswer::Skip:
            return ErrorAnswer::Skip;
        case MsgAnswer::Retry:
            return ErrorAnswer::Retry;
        default:
            return ErrorAnswer::Cancel;
        }
    }

    // On the user-interface thread: stop at the next check, and give up a question that waits.
    // When it returns, no file is being named and none will be.
    void Cancel() {
        {
            std::lock_guard naming(naming_);
            cancel_ = true;
        }
        std::lock_guard lock(mutex_);
        answered_.notify_all();
    }

    CopyProgressView View(const fs::path& destFolder) const {
        CopyProgressView v;
        const int index = fileIndex_.load(std::memory_order_relaxed);
        if (index >= 0 && static_cast<size_t>(index) < files_.size()) {
            const fs::path& source = files_[static_cast<size_t>(index)];
            v.fileName = QString::fromStdString(DisplayName(source));
            v.fromFolder = Display(source.parent_path());
        }
        // The files may be copied in another order than the list's (the order on the disc): the
        // count tells how far the operation has come.
        v.fileIndex = filesDone_.load(std::memory_order_relaxed);
        v.toFolder = Display(destFolder);
        v.filesDone = filesDone_.load(std::memory_order_relaxed);
        v.filesTotal = filesTotal_.load(std::memory_order_relaxed);
        v.bytesDone = bytesDone_.load(std::memory_order_relaxed);
        v.bytesTotal = bytesTotal_.load(std::memory_order_relaxed);
        v.cancelling = cancel_;
        return v;
    }

private:
    // Puts the question on the user-interface thread and waits for the answer; a cancel (the
    // program being ended) answers Cancel at once. The question is only shown if it is still
    // wanted when its turn comes.
    MsgAnswer Ask(const MessageBoxRequest& box) {
        std::unique_lock lock(mutex_);
        if (cancel_)
            return MsgAnswer::Cancel;
        const uint64_t ticket = ++asked_;
        QMetaObject::invokeMethod(
            &window_,
            [this, box, ticket] {
                {
                    std::lock_guard l(mutex_);
                    if (cancel_ || ticket != asked_)
                        return;
                }
                const MsgAnswer a = messages_.Show(box);
                std::lock_guard l(mutex_);
                if (ticket == asked_) {
                    answer_ = a;
                    answeredTicket_ = ticket;
                    answered_.notify_all();
                }
            },
            Qt::QueuedConnection);
        answered_.wait(lock, [&] { return cancel_ || answeredTicket_ == ticket; });
        const MsgAnswer a = answeredTicket_ == ticket ? answer_ : MsgAnswer::Cancel;
        ++asked_; // the question is settled: a late answer to it is dropped
        return a;
    }

    CopyProgressWindow& window_;
    MessageBoxService& messages_;
    const std::vector<fs::path>& files_;
    const CopyOperationHooks& hooks_;
    std::atomic<bool> cancel_{false};
    std::mutex naming_;
    std::atomic<int> filesTotal_{0};
    std::atomic<int> filesDone_{0};
    std::atomic<int> fileIndex_{0};
    std::atomic<uint64_t> bytesTotal_{0};
    std::atomic<uint64_t> bytesDone_{0};
    // The question in flight.
    std::mutex mutex_;
    std::condition_variable answered_;
    uint64_t asked_ = 0;
    uint64_t answeredTicket_ = 0;
    MsgAnswer answer_ = MsgAnswer::Cancel;
};

// What the copying thread works with, owned by both threads: a copy whose read stalls is left
// to end by itself, after the call has returned.
struct Operation {
    Operation(CopyProgressWindow& window, MessageBoxService& messages, std::vector<fs::path> list,
              fs::path dest, const CopyOperationHooks& given)
        : files(std::move(list)), destFolder(std::move(dest)), hooks(given),
          observer(window, messages, files, hooks) {}

    std::vector<fs::path> files;
    fs::path destFolder;
    CopyOperationHooks hooks;
    WindowObserver observer;
    CopyOptions options;
    CopyResult result;
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool givenUp = false;       // the call has returned without waiting for the end
    QEventLoop* loop = nullptr; // told the end while the call waits
};

// Runs on the copying thread.
void RunOperation(const std::shared_ptr<Operation>& op) {
    op->result = CopyFilesInto(op->files, op->destFolder, op->observer, op->options);
    std::lock_guard lock(op->mutex);
    op->finished = true;
    if (!op->givenUp)
        QMetaObject::invokeMethod(op->loop, &QEventLoop::quit, Qt::QueuedConnection);
    op->ended.notify_all();
}

} // namespace

CopyOutcome RunCopyOperation(const std::string& sources, const std::string& destination,
                             QWidget* owner, MessageBoxService& messages,
                             const CopyOperationHooks& hooks) {
    std::vector<fs::path> files, destItems;
    if (!SplitNulList(sources, files) || !SplitNulList(destination, destItems) ||
        destItems.size() != 1) {
        messages.Show({"Error Copying File", "Cannot copy: the list of files to copy is not valid.",
                       MsgIcon::Critical, MsgButtons::Ok});
        return {EINVAL, false};
    }

    CopyProgressWindow window(owner);
    const auto op = std::make_shared<Operation>(window, messages, std::move(files),
                                                std::move(destItems[0]), hooks);
    WindowObserver& observer = op->observer;
    const fs::path& destFolder = op->destFolder;
    QEventLoop loop;
    op->loop = &loop;
    // After a cancel the copy stops at its next check, which a read that stalls may put off
    // for long: the wait for it ends after kGiveUpAfter.
    std::optional<std::chrono::steady_clock::time_point> cancelledAt;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    window.onCancel = [&] {
        observer.Cancel();
        if (!cancelledAt) {
            cancelledAt = std::chrono::steady_clock::now();
            giveUp.start(kGiveUpAfter);
        }
    };
    window.Show(observer.View(destFolder));
    window.show();
    if (hooks.windowShown)
        hooks.windowShown(window);

    QTimer refresh;
    refresh.setInterval(50);
    QObject::connect(&refresh, &QTimer::timeout, &window,
                     [&] { window.Show(observer.View(destFolder)); });
    refresh.start();

    CopyOptions& options = op->options;
    const CopyOperationHooks& h = op->hooks;
    if (h.pieceBytes)
        options.pieceBytes = h.pieceBytes;
    options.unnamedTempFiles = !h.namedTempFiles;
    if (h.sourceAllowed)
        options.sourceAllowed = [&h](const fs::path& p) { return h.sourceAllowed(p.native()); };
    if (h.openFile)
        options.openFile = [&h](const fs::path& p) { return h.openFile(p.native()); };
    if (h.statFile)
        options.statFile = [&h](const fs::path& p, struct stat& st) {
            return h.statFile(p.native(), st);
        };
    if (h.openSource)
        options.openSource = [&h](const fs::path& p, CopySourceData& data, int& err) {
            return h.openSource(p.native(), data, err);
        };
    options.readSource = h.readSource;
    options.readInDiscOrder = h.readInDiscOrder;
    std::thread worker(RunOperation, op);
    bool finished = false;
    {
        std::lock_guard lock(op->mutex);
        finished = op->finished;
    }
    if (!finished)
        loop.exec();
    // The loop also returns when the whole program is asked to end (a signal to end, see
    // EndOnSignals.h): the copy is cancelled then, and waited for as after a Cancel.
    std::unique_lock lock(op->mutex);
    if (!op->finished) {
        lock.unlock();
        observer.Cancel();
        const auto deadline = cancelledAt.value_or(std::chrono::steady_clock::now()) + kGiveUpAfter;
        lock.lock();
        op->ended.wait_until(lock, deadline, [&] { return op->finished; });
    }
    CopyOutcome outcome;
    if (op->finished) {
        lock.unlock();
        worker.join();
        outcome = {op->result.result, op->result.anyOperationsAborted};
    } else {
        // The copying thread waits on the disc. It names no file any more; when its read
        // returns, it drops its temporary file and ends by itself. Nothing waits for it, not
        // even the end of the program.
        op->givenUp = true;
        lock.unlock();
        worker.detach();
        outcome = {0, true};
    }
    refresh.stop();
    window.Show(observer.View(destFolder));
    window.hide();
    return outcome;
}

void ShellCopyFile(const std::string& sources, const std::string& destination, QWidget* owner,
                   MessageBoxService& messages, const CopyOperationHooks& hooks) {
    const CopyOutcome r = RunCopyOperation(sources, destination, owner, messages, hooks);
    if (r.result == 0 && r.anyOperationsAborted)
        messages.Show({kAppTitle, "Operation Failed", MsgIcon::None, MsgButtons::Ok});
}
