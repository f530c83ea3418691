/*
 * Turns a termination signal into an ordinary event: a socket notifier watches the signal pipe,
 * and its handler records the signal before asking the event loops to exit.
 */
#include "copy/qt/EndOnSignals.h"

#include "system/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {
std::atomic<bool> terminationTaken{false};
} // namespace

bool TerminationRequested() {
    return terminationTaken;
}

bool EndOnTerminationSignals(QCoreApplication& app, std::string& error) {
    const int fd = OpenTerminationSignalPipe();
    if (fd < 0) {
        error = std::string("cannot catch termination signals: ") + std::strerror(errno);
        return false;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [fd] {
        if (const int signo = TakeTerminationSignal(fd)) {
            // Set before exit(), so code that resumes after its loop returns already sees the
            // request. SIGTERM, number 15, gives exit code 143.
            terminationTaken = true;
            QCoreApplication::exit(128 + signo);
        }
    });
    return true;
}
