/*
 * Times a program from just before its process is created to its first painted window. The
 * preloaded probe reports through a pipe: one byte means a frame, while end of file or a timeout
 * means none.
 */
#include "FirstFrame.h"

#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

double TimeToFirstFrame(const std::string& program, const std::vector<std::string>& args,
                        int timeoutSeconds) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    ChildSetup setup;
    setup.quietErrors = true;
    setup.closeFd = pipefd[0];
    // The probe gets the descriptor's number as text; the pipe has no close-on-exec flag, so it
    // stays open in the program.
    setup.env = {{"LD_PRELOAD", QV_FIRST_FRAME_PROBE},
                 {"QV_FIRST_FRAME_FD", std::to_string(pipefd[1])}};
    BenchClock::time_point t0;
    const pid_t pid = StartChild(program, args, setup, t0);
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return -1;
    }
    // Otherwise a program that ends without painting would leave poll waiting for the whole
    // timeout.
    close(pipefd[1]);
    pollfd p{pipefd[0], POLLIN, 0};
    int ready;
    do
        ready = poll(&p, 1, timeoutSeconds * 1000);
    while (ready < 0 && errno == EINTR);
    char byte = 0;
    const bool painted = ready > 0 && read(pipefd[0], &byte, 1) == 1;
    const auto t1 = BenchClock::now();
    close(pipefd[0]);
    // A hung program would block the waitpid below forever.
    if (!painted)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return painted ? Seconds(t0, t1) : -1;
}
