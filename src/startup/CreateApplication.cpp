/*
 * Builds the QApplication under a temporary message handler, so that a fatal message during
 * construction ends the process with one readable sentence. Other messages are collected in a
 * Starting on CreateApplication's stack, which the handler reaches through a file-wide pointer,
 * and are replayed once construction has succeeded. The sentence is worked out from three
 * environment variables alone.
 */
#include "startup/CreateApplication.h"

#include "system/Process.h"

#include <QThreadPool>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The message handler is a plain function, so what it needs while the application object is
// being created lives here, for that time only.
struct Starting {
    QtMessageHandler previous = nullptr;
    std::vector<std::pair<QtMsgType, QString>> held;
};
Starting* starting = nullptr;

void EndWithSentence() {
    const std::string sentence = WindowSystemFailure(
        std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    EndProcessWithLine(sentence + "\n", 1);
}

// Qt aborts the process once the handler of a fatal message returns, so the sentence has to go out
// from inside this call.
void WhileStarting(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg)
        EndWithSentence();
    if (starting)
        starting->held.emplace_back(type, text);
}

// A variable that is set but empty counts as not set.
bool Set(const char* value) {
    return value && *value;
}

} // namespace

std::string WindowSystemFailure(const char* qpaPlatform, const char* display,
                                const char* waylandDisplay) {
    const std::string lead = "QV_Resources cannot open its window: ";
    std::string platform = Set(qpaPlatform) ? qpaPlatform : "";
    // Keeps the first platform name without its options: "xcb:opt" and "xcb;wayland" both give
    // "xcb".
    platform = platform.substr(0, platform.find_first_of(":;"));
    if (!platform.empty() && platform != "xcb" && !platform.starts_with("wayland"))
        return lead + "the window system \"" + platform +
               "\" that QT_QPA_PLATFORM names is not available.";
    // With no platform named, DISPLAY goes before WAYLAND_DISPLAY: with ":0" and "wayland-0" both
    // set, the sentence speaks of ":0".
    if (platform.starts_with("wayland") || (platform.empty() && !Set(display))) {
        if (Set(waylandDisplay))
            return lead + "the Wayland display \"" + waylandDisplay + "\" cannot be reached.";
    }
    if (Set(display))
        return lead + "the display \"" + display + "\" cannot be reached.";
    return lead + "no display can be reached (DISPLAY and WAYLAND_DISPLAY name none).";
}

void SetApplicationIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("QV_Resources"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kDesktopEntryId));
}

void LimitToolkitThreads() {
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv) {
    Starting state;
    starting = &state;
    state.previous = qInstallMessageHandler(WhileStarting);
    auto app = std::make_unique<QApplication>(argc, argv);
    // The old handler goes back before the pointer is cleared and state goes out of scope, as
    // WhileStarting writes to state.
    qInstallMessageHandler(state.previous);
    starting = nullptr;
    SetApplicationIdentity();
    LimitToolkitThreads();
    // Replayed in order of arrival; the context is empty because only type and text were held.
    for (const auto& [type, text] : state.held) {
        if (state.previous)
            state.previous(type, QMessageLogContext(), text);
        else
            qt_message_output(type, QMessageLogContext(), text);
    }
    return app;
}
