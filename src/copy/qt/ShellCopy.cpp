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
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;

QString Display(const fs::path& p) {
    return QString::fromStdString(DisplayText(p.native()));
}

std::string DisplayName(const fs::path& p) {
    return DisplayText(p.filename().native());
}

// The observer of the copying thread. It only keeps figures, which the progress window reads on
// its timer, so a file costs no allocation, lock or message between the threads. The questions
// are put to the user on the user-interface thread while the copying thread waits for the answer
// or for a cancel, whichever comes first.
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
        if (hooks_.bytesDone)
            hooks_.bytesDone(fileBytes);
    }
    void FileEnded(int filesDone) override {
        filesDone_.store(filesDone, std::memory_order_relaxed);
    }
    bool CancelRequested() override { return cancel_; }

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
    void Cancel() {
        std::lock_guard lock(mutex_);
        cancel_ = true;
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
        v.fileIndex = index;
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
    const fs::path& destFolder = destItems[0];

    CopyProgressWindow window(owner);
    WindowObserver observer(window, messages, files, hooks);
    window.onCancel = [&observer] { observer.Cancel(); };
    window.Show(observer.View(destFolder));
    window.show();
    if (hooks.windowShown)
        hooks.windowShown(window);

    QTimer refresh;
    refresh.setInterval(50);
    QObject::connect(&refresh, &QTimer::timeout, &window,
                     [&] { window.Show(observer.View(destFolder)); });
    refresh.start();

    QEventLoop loop;
    std::atomic<bool> finished{false};
    CopyResult result;
    CopyOptions options;
    if (hooks.pieceBytes)
        options.pieceBytes = hooks.pieceBytes;
    options.unnamedTempFiles = !hooks.namedTempFiles;
    if (hooks.sourceAllowed)
        options.sourceAllowed = [&hooks](const fs::path& p) {
            return hooks.sourceAllowed(p.native());
        };
    if (hooks.openFile)
        options.openFile = [&hooks](const fs::path& p) { return hooks.openFile(p.native()); };
    if (hooks.statFile)
        options.statFile = [&hooks](const fs::path& p, struct stat& st) {
            return hooks.statFile(p.native(), st);
        };
    if (hooks.openSource)
        options.openSource = [&hooks](const fs::path& p, CopySourceData& data, int& err) {
            return hooks.openSource(p.native(), data, err);
        };
    std::thread worker([&] {
        result = CopyFilesInto(files, destFolder, observer, options);
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    if (!finished)
        loop.exec();
    // The loop also returns when the whole program is asked to end (a signal to end, see
    // EndOnSignals.h): the copy is cancelled then, and its end waited for.
    if (!finished)
        observer.Cancel();
    worker.join();
    refresh.stop();
    window.Show(observer.View(destFolder));
    window.hide();
    return {result.result, result.anyOperationsAborted};
}

void ShellCopyFile(const std::string& sources, const std::string& destination, QWidget* owner,
                   MessageBoxService& messages, const CopyOperationHooks& hooks) {
    const CopyOutcome r = RunCopyOperation(sources, destination, owner, messages, hooks);
    if (r.result == 0 && r.anyOperationsAborted)
        messages.Show({kAppTitle, "Operation Failed", MsgIcon::None, MsgButtons::Ok});
}
