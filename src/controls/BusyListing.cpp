#include "controls/BusyListing.h"

#include "disc/DiscAccess.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMetaObject>
#include <future>
#include <system_error>

namespace {

// The busy pointer, shown until the event loop runs again (the click is done, or a message box
// waits for the user). A second long listing in the same click finds it shown.
void ShowBusyUntilTheWindowWaits() {
    if (!qGuiApp)
        return;
    const QCursor* shown = QGuiApplication::overrideCursor();
    if (shown && shown->shape() == Qt::WaitCursor)
        return;
    // The window system gets the pointer's shape at once; nothing else is handled meanwhile.
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QMetaObject::invokeMethod(
        qGuiApp, [] { QGuiApplication::restoreOverrideCursor(); }, Qt::QueuedConnection);
}

} // namespace

bool ListFolderShowingBusy(const std::filesystem::path& folder, const DiscAccess* disc,
                           FolderEntries& entries, std::string& error) {
    const auto deadline = std::chrono::steady_clock::now() + kBusyPointerAfter;
    const auto list = [&] {
        return disc ? disc->List(folder, entries, error)
                    : ListFolder(folder, nullptr, entries, error);
    };
    // The thread works on this call's own entries and error, which outlive it: the call
    // returns only once the listing is done.
    std::future<bool> listed;
    try {
        listed = std::async(std::launch::async, list);
    } catch (const std::system_error&) {
        return list(); // no thread to be had: the window's thread lists, without the pointer
    }
    if (listed.wait_until(deadline) == std::future_status::timeout)
        ShowBusyUntilTheWindowWaits();
    return listed.get();
}
