/*
 * Starts benchmark programs with fork and exec, without a shell, and times them. RunChild builds
 * on StartChild: it passes the write end of a pipe as the child's standard output, reads to end of
 * file, then reaps the child and stops the clock.
 */
#include "ChildProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t StartChild(const std::string& program, const std::vector<std::string>& args,
                 const ChildSetup& setup, BenchClock::time_point& started) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    started = BenchClock::now();
    const pid_t pid = fork();
    if (pid != 0)
        return pid < 0 ? -1 : pid;
    if (setup.closeFd >= 0)
        close(setup.closeFd);
    // With stdoutFd given and quietErrors off, /dev/null is not needed and null stays -1.
    const int null = setup.stdoutFd < 0 || setup.quietErrors ? open("/dev/null", O_WRONLY) : -1;
    const int out = setup.stdoutFd >= 0 ? setup.stdoutFd : null;
    if (out >= 0)
        dup2(out, 1);
    if (setup.quietErrors && null >= 0)
        dup2(null, 2);
    for (const auto& [name, value] : setup.env)
        setenv(name.c_str(), value.c_str(), 1);
    // execv returns only on failure. _exit then skips the exit handlers and stdio buffers copied
    // from the parent, and the caller sees a child that ended with status 127, not a pid of -1.
    execv(program.c_str(), argv.data());
    _exit(127);
}

double RunChild(const std::string& program, const std::vector<std::string>& args,
                std::string* out) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    ChildSetup setup;
    setup.stdoutFd = pipefd[1];
    setup.closeFd = pipefd[0];
    BenchClock::time_point t0;
    const pid_t pid = StartChild(program, args, setup, t0);
    // While the parent held this write end, the read loop below would never reach end of file.
    close(pipefd[1]);
    if (pid < 0) {
        close(pipefd[0]);
        return -1;
    }
    char buf[256];
    ssize_t n;
    std::string text;
    while ((n = read(pipefd[0], buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = Seconds(t0, BenchClock::now());
    if (out)
        *out = text;
    return s;
}
