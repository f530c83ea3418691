/*
 * Times a program's start through a pipe. The child inherits the write end and finds its number in
 * QV_FIRST_FRAME_FD, while the parent polls the read end. One byte read counts as the painted
 * frame.
 */
#include "FirstFrame.h"

#include "WindowTiming.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

double TimeToFirstFrame(const std::string& program, const std::vector<std::string>& args,
                        int timeoutSeconds) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string fd = std::to_string(pipefd[1]);
    const auto t0 = BenchClock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipefd[0]);
        close(pipefd[1]);
        return -1;
    }
    if (pid == 0) {
        close(pipefd[0]);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        setenv("LD_PRELOAD", QV_FIRST_FRAME_PROBE, 1);
        setenv("QV_FIRST_FRAME_FD", fd.c_str(), 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held its own write end, a child that exits without writing would not end
    // the pipe, and poll would sit out the whole timeout.
    close(pipefd[1]);
    pollfd p{pipefd[0], POLLIN, 0};
    int ready;
    do
        ready = poll(&p, 1, timeoutSeconds * 1000);
    while (ready < 0 && errno == EINTR);
    char byte = 0;
    // poll also reports a closed pipe as ready, so the read tells a frame from an early exit.
    const bool painted = ready > 0 && read(pipefd[0], &byte, 1) == 1;
    const auto t1 = BenchClock::now();
    close(pipefd[0]);
    // A program that is still hanging would block waitpid below.
    if (!painted)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return painted ? Seconds(t0, t1) : -1;
}
