#include "actions/FindViewer.h"

#include "actions/CapitalLetters.h"
#include "browse/DiscFiles.h"
#include "forms/frmMainForm.h"
#include "launch/SoftwareCentre.h"
#include "system/DisplayText.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {

// The launcher's desktop id, as installed from data/.
constexpr const char* kDesktopId = "com.quorvane.Resources.desktop";
// Name of the window's child object that marks a running request.
constexpr const char* kRequestMarker = "viewerRequest";

const char* const kNoViewerText =
    "No program that opens this kind of document is installed on this computer.\r\n\r\n"
    "The viewer installer on the disc is a program for Windows, which this system cannot "
    "start.\r\n\r\n"
    "A viewer can be installed from the system's software centre or package manager.";

std::string FileLine(const std::string& name) {
    return "File: " + CapitalLetters(name) + "\r\n\r\n";
}

void ShowNoViewer(frmMainForm& f, const std::string& name) {
    f.messages.Show(
        {"Warning", FileLine(name) + kNoViewerText, MsgIcon::Exclamation, MsgButtons::Ok});
}

// The longest reason from outside the launcher that a box shows, in characters.
constexpr size_t kMaxReason = 300;

void ShowInstallFailed(frmMainForm& f, const std::string& name, const std::string& reason) {
    f.messages.Show({"Warning",
                     FileLine(name) +
                         "The software centre could not install a program for this file: " +
                         PlainText(reason, kMaxReason),
                     MsgIcon::Exclamation, MsgButtons::Ok});
}

void ShowStillRunning(frmMainForm& f, const std::string& name) {
    f.messages.Show({"Note",
                     FileLine(name) +
                         "The software centre has not answered yet about an earlier file. "
                         "Finish there first, then open this file again.",
                     MsgIcon::Information, MsgButtons::Ok});
}

QObject* RunningRequest(const frmMainForm& f) {
    return f.findChild<QObject*>(kRequestMarker, Qt::FindDirectChildrenOnly);
}

// The window as the software centre knows windows: its X11 window id; on Wayland and other
// platforms there is no id a program of another process could use, so none is passed.
SoftwareCentreCaller Caller(frmMainForm& f) {
    SoftwareCentreCaller caller{kDesktopId, 0};
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        caller.x11Window = static_cast<uint32_t>(f.Handle());
    return caller;
}

// The replies come through the default GLib main context, which the toolkit's event loop runs
// on this platform. Where it does not, the marker drives that context while the request runs.
void DeliverRepliesIfNeeded(QObject* marker) {
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher && dispatcher->inherits("QEventDispatcherGlib"))
        return;
    auto* pump = new QTimer(marker);
    QObject::connect(pump, &QTimer::timeout, pump, [] { DeliverSoftwareCentreReplies(); });
    pump->start(50);
}

} // namespace

bool InstallerCanStart(frmMainForm& f, const std::string& installer) {
    const auto disc = DiscOf(f.state);
    const std::string path = disc->Find(f.state.AppFolder + installer);
    return disc->Exists(path) && disc->StaysOnDisc(path) && DesktopHasProgramFor(installer);
}

bool ViewerRequestRunning(const frmMainForm& f) {
    return RunningRequest(f) != nullptr;
}

void FindViewer(frmMainForm& f, const std::string& name,
                std::function<void(frmMainForm&)> openAgain) {
    if (RunningRequest(f)) {
        ShowStillRunning(f, name);
        return;
    }
    const std::string type = ContentTypeOfName(name);
    if (type.empty()) {
        ShowNoViewer(f, name);
        return;
    }
    auto* marker = new QObject(&f);
    marker->setObjectName(kRequestMarker);
    DeliverRepliesIfNeeded(marker);
    QPointer<QObject> request(marker);
    QPointer<frmMainForm> window(&f);
    AskSoftwareCentre(type, Caller(f),
                      [request, window, name, openAgain](const SoftwareCentreReply& reply) {
                          // A window that has closed meanwhile is left alone.
                          if (!window || !request)
                              return;
                          // Ended now; the marker goes once this reply has been handled.
                          request->setObjectName(QString());
                          request->deleteLater();
                          switch (reply.outcome) {
                          case SoftwareCentreOutcome::Installed:
                              openAgain(*window);
                              break;
                          case SoftwareCentreOutcome::Cancelled:
                          case SoftwareCentreOutcome::Reported: // its own page said it
                              break;
                          case SoftwareCentreOutcome::NoService:
                              ShowNoViewer(*window, name);
                              break;
                          case SoftwareCentreOutcome::Failed:
                              ShowInstallFailed(*window, name, reply.reason);
                              break;
                          }
                      });
}
