#include "startup/CreateApplication.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct ChildRun {
    int status = 0;
    std::string err;
};

// Runs the built launcher in a child process with exactly the environment given, standard
// input closed, and returns how it ended and what it wrote on standard error. A child that
// runs longer than a few seconds is killed (and fails the test).
ChildRun RunLauncher(const std::vector<std::string>& env, const std::vector<std::string>& args) {
    int err[2];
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
        dup2(err[1], STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(err[1]);
    ChildRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        pollfd p{err[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            ADD_FAILURE() << "the launcher did not end";
            kill(child, SIGKILL);
            break;
        }
        if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            break;
        char buf[4096];
        const ssize_t n = read(err[0], buf, sizeof buf);
        if (n <= 0)
            break;
        run.err.append(buf, static_cast<size_t>(n));
    }
    close(err[0]);
    waitpid(child, &run.status, 0);
    return run;
}

TEST(WindowSystem, AnUnreachableDisplayEndsWithOneSentence) {
    struct Case {
        std::vector<std::string> env;
        std::string sentence;
    };
    const Case cases[] = {
        {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:87"},
         "QV_Resources cannot open its window: the display \":87\" cannot be reached."},
        {{"DISPLAY=127.0.0.1:87"},
         "QV_Resources cannot open its window: the display \"127.0.0.1:87\" cannot be reached."},
        {{"QT_QPA_PLATFORM=nosuchplatform"},
         "QV_Resources cannot open its window: the window system \"nosuchplatform\" that "
         "QT_QPA_PLATFORM names is not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sentence);
        std::vector<std::string> env = c.env;
        env.push_back("PATH=/usr/bin:/bin");
        env.push_back("HOME=/nonexistent");
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        const ChildRun run = RunLauncher(env, {"/nonexistent/disc"});
        ASSERT_FALSE(WIFSIGNALED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        EXPECT_EQ(run.err, c.sentence + "\n");
    }
}

TEST(WindowSystem, WithoutAnyDisplayTheArgumentIsNotLookedAt) {
    const ChildRun run = RunLauncher({"PATH=/usr/bin:/bin"}, {"/nonexistent/disc"});
    ASSERT_TRUE(WIFEXITED(run.status));
    EXPECT_EQ(WEXITSTATUS(run.status), 1);
    EXPECT_EQ(run.err, "QV_Resources needs a graphical display, and none is set (DISPLAY and "
                       "WAYLAND_DISPLAY are empty).\n");
}

TEST(WindowSystem, SentenceFollowsTheEnvironment) {
    const std::string lead = "QV_Resources cannot open its window: ";
    EXPECT_EQ(WindowSystemFailure("vnc:size=1x1", nullptr, nullptr),
              lead + "the window system \"vnc\" that QT_QPA_PLATFORM names is not available.");
    EXPECT_EQ(WindowSystemFailure("wayland", ":0", "wayland-9"),
              lead + "the Wayland display \"wayland-9\" cannot be reached.");
    EXPECT_EQ(WindowSystemFailure(nullptr, "", "wayland-9"),
              lead + "the Wayland display \"wayland-9\" cannot be reached.");
    EXPECT_EQ(WindowSystemFailure("", ":5", nullptr),
              lead + "the display \":5\" cannot be reached.");
    EXPECT_EQ(WindowSystemFailure(nullptr, nullptr, nullptr),
              lead + "no display can be reached (DISPLAY and WAYLAND_DISPLAY name none).");
}

} // namespace
