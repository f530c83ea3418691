#include "system/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {

// The write end of the pipe, for the signal handler; the one place a handler can reach.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;

void OnTerminationSignal(int signo) {
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signo);
    // A full pipe already holds a signal to act on; nothing is lost by dropping this one.
    (void)!write(writeEnd, &byte, 1);
    errno = savedErrno;
}

void OnFileSizeLimit(int) {}

// Installs handler for signo unless the signal is ignored. Returns 0 or an errno value.
int Catch(int signo, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(signo, nullptr, &old) != 0)
        return errno;
    if (old.sa_handler == SIG_IGN)
        return 0;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    return sigaction(signo, &sa, nullptr) == 0 ? 0 : errno;
}

} // namespace

int OpenTerminationSignalPipe() {
    if (readEnd >= 0)
        return readEnd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    readEnd = fds[0];
    writeEnd = fds[1];
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        if (const int err = Catch(signo, OnTerminationSignal)) {
            errno = err;
            return -1;
        }
    }
    if (const int err = Catch(SIGXFSZ, OnFileSizeLimit)) {
        errno = err;
        return -1;
    }
    return readEnd;
}

int TakeTerminationSignal(int pipeFd) {
    int last = 0;
    unsigned char buf[16];
    for (;;) {
        const ssize_t n = read(pipeFd, buf, sizeof buf);
        if (n > 0) {
            last = buf[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return last;
    }
}
