/*
 * Checks the command line at three levels: parsed arguments, the answers of the built launcher in
 * a child process, and the usage text. Error sentences are compared in full both from the parser
 * and from the launcher's standard error, so a change of wording touches both tables.
 */
#include "startup/CommandLine.h"

#include "startup/LauncherRun.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

using Mode = CommandLine::Mode;

TEST(CommandLine, OptionsAndTheDiscArgument) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::optional<std::filesystem::path> disc;
        std::string error;
    };
    // The parser returns its sentence without a line end; the launcher's output in the next test
    // has one.
    const std::string unknown = " (QV_Resources --help lists what it takes).";
    // After -- the next argument is a name, even --help. Without it, --help wins over a disc given
    // earlier. In the -platform case the unknown option decides, so offscreen is not taken for a
    // disc.
    const Case cases[] = {
        {{}, Mode::Run, std::nullopt, ""},
        {{"/media/u/DISC"}, Mode::Run, "/media/u/DISC", ""},
        {{"course.iso"}, Mode::Run, "course.iso", ""},
        {{"-"}, Mode::Run, "-", ""}, // a lone dash is a name
        {{"--help"}, Mode::Help, std::nullopt, ""},
        {{"-h"}, Mode::Help, std::nullopt, ""},
        {{"disc", "--help"}, Mode::Help, std::nullopt, ""},
        {{"--version"}, Mode::Version, std::nullopt, ""},
        {{"-V"}, Mode::Version, std::nullopt, ""},
        {{"--", "-odd name"}, Mode::Run, "-odd name", ""},
        {{"--", "--help"}, Mode::Run, "--help", ""},
        {{"--verbose"},
         Mode::Invalid,
         std::nullopt,
         "QV_Resources does not know the option \"--verbose\"" + unknown},
        {{"-platform", "offscreen"},
         Mode::Invalid,
         std::nullopt,
         "QV_Resources does not know the option \"-platform\"" + unknown},
        {{"a", "b"},
         Mode::Invalid,
         std::nullopt,
         "QV_Resources takes one disc, and was given more than one (a and b)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine got = ParseCommandLine(c.args);
        EXPECT_EQ(got.mode, c.mode);
        // For the other modes the disc is left open: the parser may keep or drop the one in disc
        // --help.
        if (c.mode == Mode::Run) {
            EXPECT_EQ(got.disc, c.disc);
        }
        EXPECT_EQ(got.error, c.error);
    }
}

// --help, --version and a wrong option answer without a display and without looking at a disc.
TEST(CommandLine, TheLauncherAnswersWithoutADisplay) {
    // The child gets these entries and nothing else, so it sees no display even when the tests run
    // on a desktop.
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Status 0 stands for an answered request, 2 for a wrong command line and 1 for a start that
    // failed.
    const Case cases[] = {
        {{"--help"}, 0, UsageText(), ""},
        {{"--version"}, 0, std::string("QV_Resources ") + QV_PROJECT_VERSION + "\n", ""},
        {{"--bogus"},
         2,
         "",
         "QV_Resources does not know the option \"--bogus\" (QV_Resources --help lists what it "
         "takes).\n"},
        {{"/a", "/b"},
         2,
         "",
         "QV_Resources takes one disc, and was given more than one (/a and /b).\n"},
        // A disc argument needs the window: without a display, the display is what is missing.
        {{"--", "-disc"},
         1,
         "",
         "QV_Resources needs a graphical display, and none is set (DISPLAY and "
         "WAYLAND_DISPLAY are empty).\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const ChildRun run = RunLauncher(env, c.args);
        // WEXITSTATUS has a meaning only after a normal exit, so this check has to come first.
        ASSERT_TRUE(WIFEXITED(run.status));
        EXPECT_EQ(WEXITSTATUS(run.status), c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CommandLine, TheUsageNamesEveryKindOfDisc) {
    const std::string usage = UsageText();
    EXPECT_EQ(usage.rfind("Usage: QV_Resources [DISC]\n", 0), 0u);
    for (const char* words :
         {"disc folder", "disc image", ".iso", "launcher", ".ini", "--help", "--version"})
        EXPECT_NE(usage.find(words), std::string::npos) << words;
    // Every line fits a terminal of 80 columns.
    size_t start = 0;
    // end - start leaves out the newline, so a line of 79 characters is the longest that passes.
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

} // namespace
