/*
 * Copies files on a worker thread while a progress window stays responsive on the user-interface
 * thread. RunCopyOperation checks the two lists, starts the worker and runs a local event loop
 * until the worker ends it. WindowObserver links the threads: the worker stores figures in it, a
 * timer turns them into views for the window, and questions travel back as blocking calls.
 * ShellCopyFile adds a closing message for a copy that was cut short without an error code.
 */
#include "platform/qt/ShellCopy.h"

#include "platform/CopyEngine.h"
#include "platform/DisplayText.h"
#include "platform/MessageBoxService.h"
#include "platform/qt/CopyProgressWindow.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <atomic>
#include <cerrno>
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

// The observer of the copying thread: keeps the figures for the progress window and asks the
// questions on the user-interface thread, waiting there for the answer.
class WindowObserver : public CopyObserver {
public:
    // Only references are kept, so the window, the message service and the hooks must outlive the
    // observer and the copying thread.
    WindowObserver(CopyProgressWindow& window, MessageBoxService& messages,
                   const CopyOperationHooks& hooks)
        : window_(window), messages_(messages), hooks_(hooks) {}

    void OperationStarted(int files, uint64_t bytes) override {
        filesTotal_ = files;
        bytesTotal_ = bytes;
    }
    void FileStarted(int index, const fs::path& source, uint64_t) override {
        // The path and the index change under one lock, so the window cannot pair one file's name
        // with another's number.
        std::lock_guard lock(mutex_);
        source_ = source;
        fileIndex_ = index;
    }
    // The window needs only the total of all files; the current file's count goes to the hook,
    // which runs on the copying thread.
    void BytesDone(uint64_t fileBytes, uint64_t allBytes) override {
        bytesDone_ = allBytes;
        if (hooks_.bytesDone)
            hooks_.bytesDone(fileBytes);
    }
    void FileEnded(int filesDone) override { filesDone_ = filesDone; }
    // Cancelling is cooperative: the flag takes effect when the copy engine next asks.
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
        // An answer outside the three above counts as Cancel, so nothing is replaced without a
        // clear yes.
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

    void Cancel() { cancel_ = true; }

    // Called on the user-interface thread while the copy runs. The lock covers just the path and
    // the index; the counters are atomic and read one by one, so they may stem from slightly
    // different moments. Before the first file starts, the name is empty and the index 0.
    CopyProgressView View(const fs::path& destFolder) {
        CopyProgressView v;
        {
            std::lock_guard lock(mutex_);
            v.fileName = QString::fromStdString(DisplayName(source_));
            v.fromFolder = Display(source_.parent_path());
            v.fileIndex = fileIndex_;
        }
        v.toFolder = Display(destFolder);
        v.filesDone = filesDone_;
        v.filesTotal = filesTotal_;
        v.bytesDone = bytesDone_;
        v.bytesTotal = bytesTotal_;
        v.cancelling = cancel_;
        return v;
    }

private:
    // Must be called from the copying thread: a blocking queued call made from the window's own
    // thread would wait for itself. The user-interface thread has to be running its event loop for
    // the box to appear. Capturing locals by reference is sound because the call returns only
    // after the box has been answered.
    MsgAnswer Ask(const MessageBoxRequest& box) {
        MsgAnswer answer = MsgAnswer::Cancel;
        QMetaObject::invokeMethod(
            &window_, [&] { answer = messages_.Show(box); }, Qt::BlockingQueuedConnection);
        return answer;
    }

    CopyProgressWindow& window_;
    MessageBoxService& messages_;
    const CopyOperationHooks& hooks_;
    std::atomic<bool> cancel_{false};
    std::atomic<int> filesTotal_{0};
    std::atomic<int> filesDone_{0};
    std::atomic<uint64_t> bytesTotal_{0};
    std::atomic<uint64_t> bytesDone_{0};
    // Guards source_ and fileIndex_; the other changing members are atomic.
    std::mutex mutex_;
    fs::path source_;
    int fileIndex_ = 0;
};

} // namespace

CopyOutcome RunCopyOperation(const std::string& sources, const std::string& destination,
                             QWidget* owner, MessageBoxService& messages,
                             const CopyOperationHooks& hooks) {
    std::vector<std::string> sourceItems, destItems;
    // Several sources are allowed but exactly one destination, the folder that receives them all.
    if (!SplitNulList(sources, sourceItems) || !SplitNulList(destination, destItems) ||
        destItems.size() != 1) {
        messages.Show({"Error Copying File", "Cannot copy: the list of files to copy is not valid.",
                       MsgIcon::Critical, MsgButtons::Ok});
        return {EINVAL, false};
    }
    const std::vector<fs::path> files(sourceItems.begin(), sourceItems.end());
    const fs::path destFolder(destItems[0]);

    CopyProgressWindow window(owner);
    WindowObserver observer(window, messages, hooks);
    window.onCancel = [&observer] { observer.Cancel(); };
    // The view is filled in before the window becomes visible, so it does not open blank.
    window.Show(observer.View(destFolder));
    window.show();
    if (hooks.windowShown)
        hooks.windowShown(window);

    QTimer refresh;
    // The window is redrawn at most about 20 times a second, however often the worker reports
    // bytes.
    refresh.setInterval(50);
    QObject::connect(&refresh, &QTimer::timeout, &window,
                     [&] { window.Show(observer.View(destFolder)); });
    refresh.start();

    QEventLoop loop;
    std::atomic<bool> finished{false};
    // A plain object is enough: the worker writes it and this thread reads it only after join.
    CopyResult result;
    CopyOptions options;
    // Zero keeps the default piece size of CopyOptions.
    if (hooks.pieceBytes)
        options.pieceBytes = hooks.pieceBytes;
    std::thread worker([&] {
        result = CopyFilesInto(files, destFolder, observer, options);
        finished = true;
        // The quit is queued to the thread that owns the loop. If it is posted after the test of
        // finished but before exec, it waits in the queue and ends the loop once exec runs.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // If the worker is already done, the loop is skipped. Joining without this loop could hang,
    // because a question from the worker needs this thread to process events.
    if (!finished)
        loop.exec();
    worker.join();
    refresh.stop();
    // The last figures may have arrived after the last timer tick, so they are shown once more.
    window.Show(observer.View(destFolder));
    window.hide();
    return {result.result, result.anyOperationsAborted};
}

void ShellCopyFile(const std::string& sources, const std::string& destination, QWidget* owner,
                   MessageBoxService& messages, const CopyOperationHooks& hooks) {
    const CopyOutcome r = RunCopyOperation(sources, destination, owner, messages, hooks);
    // A non-zero result brings no further box here; for invalid lists, RunCopyOperation has
    // already shown one.
    if (r.result == 0 && r.anyOperationsAborted)
        messages.Show({kAppTitle, "Operation Failed", MsgIcon::None, MsgButtons::Ok});
}
