/*
 * Starts the launcher with fork and execve and gathers its two output streams through pipes until
 * both close or the time is up. One poll loop serves both pipes, because a child blocked on a full
 * pipe that nobody reads would never end. The status is collected last, after the reading.
 */
#include "startup/LauncherRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

ChildRun RunLauncher(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    int out[2], err[2];
    // O_CLOEXEC keeps the original pipe ends out of the launcher; the copies made by dup2 lack the
    // flag and survive execve.
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
    std::vector<char*> envp, argv;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string program = QV_RESOURCES_BINARY;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore); // a failing test leaves no core file behind
        const int devNull = open("/dev/null", O_RDONLY);
        dup2(devNull, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        // Reached only if execve fails. _exit skips the exit handlers and buffered output
        // inherited from the test process.
        _exit(127);
    }
    // While the parent holds a write end, its reads would never reach end of file.
    close(out[1]);
    close(err[1]);
    ChildRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&run.out, &run.err};
    int openPipes = 2;
    while (openPipes > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            ADD_FAILURE() << "the launcher did not end";
            kill(child, SIGKILL);
            break;
        }
        if (poll(p, 2, static_cast<int>(left)) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buf[4096];
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n <= 0) {
                // poll skips negative descriptors, so a finished pipe drops out of the loop.
                p[i].fd = -1;
                --openPipes;
                continue;
            }
            into[i]->append(buf, static_cast<size_t>(n));
        }
    }
    close(out[0]);
    close(err[0]);
    // Needed after a kill too, or the child would stay behind as a zombie.
    waitpid(child, &run.status, 0);
    return run;
}
