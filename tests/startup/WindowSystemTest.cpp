/*
 * Checks what the user reads when no window can be opened. Two tests start the launcher with a
 * chosen environment and compare its exit status and standard error. The last one calls
 * WindowSystemFailure directly, with the values of QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY in
 * that order.
 */
#include "startup/CreateApplication.h"

#include "startup/LauncherRun.h"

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

TEST(WindowSystem, AnUnreachableDisplayEndsWithOneSentence) {
    struct Case {
        std::vector<std::string> env;
        std::string sentence;
    };
    // The first two cases count on no X server answering as display 87.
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
        // The child inherits nothing, so sanitizer options have to be handed on explicitly.
        if (const char* asan = std::getenv("ASAN_OPTIONS"))
            env.push_back(std::string("ASAN_OPTIONS=") + asan);
        // This disc does not exist either, but the display has to be the one thing reported.
        const ChildRun run = RunLauncher(env, {"/nonexistent/disc"});
        // Qt aborts when it cannot load a platform plugin; the launcher has to end normally with
        // its own sentence instead.
        ASSERT_FALSE(WIFSIGNALED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), 1);
        // The comparison is exact, so further lines on standard error would fail it.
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
    // What follows the colon are parameters, so vnc:size=1x1 is reported as vnc.
    EXPECT_EQ(WindowSystemFailure("vnc:size=1x1", nullptr, nullptr),
              lead + "the window system \"vnc\" that QT_QPA_PLATFORM names is not available.");
    EXPECT_EQ(WindowSystemFailure("wayland", ":0", "wayland-9"),
              lead + "the Wayland display \"wayland-9\" cannot be reached.");
    // An empty DISPLAY counts as unset, and so does an empty platform name in the next check.
    EXPECT_EQ(WindowSystemFailure(nullptr, "", "wayland-9"),
              lead + "the Wayland display \"wayland-9\" cannot be reached.");
    EXPECT_EQ(WindowSystemFailure("", ":5", nullptr),
              lead + "the display \":5\" cannot be reached.");
    EXPECT_EQ(WindowSystemFailure(nullptr, nullptr, nullptr),
              lead + "no display can be reached (DISPLAY and WAYLAND_DISPLAY name none).");
}

} // namespace
