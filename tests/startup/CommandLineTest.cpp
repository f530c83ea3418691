#include "startup/CommandLine.h"

#include "startup/LauncherRun.h"

#include "support/TestDisc.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace {

using Mode = CommandLine::Mode;

// A bare "--" ends the options: after it "--help" names a disc, while "disc" followed by "--help"
// still asks for help.
TEST(CommandLine, OptionsAndTheDiscArgument) {
    struct Case {
        std::vector<std::string> args;
        Mode mode;
        std::optional<std::filesystem::path> disc;
        std::string error;
    };
    const std::string unknown = " (QV_Resources --help lists what it takes).";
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
        // Only a run has its disc compared; for the other modes the nullopt in the table is not
        // checked.
        if (c.mode == Mode::Run) {
            EXPECT_EQ(got.disc, c.disc);
        }
        EXPECT_EQ(got.error, c.error);
    }
}

// --help, --version and a wrong option answer without a display and without looking at a disc.
TEST(CommandLine, TheLauncherAnswersWithoutADisplay) {
    // The child gets exactly these variables, so DISPLAY and WAYLAND_DISPLAY are unset even when
    // the tests run on a desktop.
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=/nonexistent"};
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    };
    // Answers go to standard output with status 0; a wrong command line gives 2 and a missing
    // display 1, both on standard error with a newline after the message.
    const Case cases[] = {
        {{"--help"}, 0, UsageText(), ""},
        {{"--version"}, 0, VersionText(), ""},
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
        // WEXITSTATUS means something only after a normal exit, so a child ended by a signal stops
        // the test here.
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
    // The newline is not counted, and text after the last newline would not be measured; the usage
    // ends with one, as the last test checks.
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

// The value of a field of the package's copyright file ("Copyright", "Upstream-Contact").
std::string CopyrightField(const std::string& field) {
    std::ifstream in(SampleDiscFolder().parent_path() / "data" / "copyright");
    // The ": " keeps a longer field name with the same start from matching. For "License: Expat"
    // the value starts at 7 + 2 = 9; continuation lines are not read.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ": ", 0) == 0)
            return line.substr(field.size() + 2);
    // Also reached when the file cannot be opened; the text then shows up in the failed
    // comparison.
    return "(no " + field + " in data/copyright)";
}

// As GNU programs do: --version names the copyright and the licence, and --help ends with
// where to read more and where to report problems, in the words of the package's copyright.
TEST(CommandLine, VersionAndHelpSayWhoseItIsAndWhereToTurn) {
    const std::string version = VersionText();
    EXPECT_EQ(version.rfind(std::string("QV_Resources ") + QV_PROJECT_VERSION + "\n", 0), 0u)
        << version;
    EXPECT_NE(version.find("\nCopyright (C) " + CopyrightField("Copyright") + "\n"),
              std::string::npos)
        << version;
    EXPECT_NE(version.find("\nLicense: MIT (Expat)"), std::string::npos) << version;
    EXPECT_EQ(CopyrightField("License"), "Expat");

    const std::string usage = UsageText();
    const std::string contact = CopyrightField("Upstream-Contact");
    // Keeps the address with its angle brackets. Without a "<", find gives npos and substr throws,
    // which fails the test.
    const std::string address = contact.substr(contact.find('<'));
    const std::string end = "\n\nThe manual page tells more: man QV_Resources\n"
                            "Report problems to " +
                            address + ".\nHome page: <" + CopyrightField("Source") + ">\n";
    // Must come before the subtraction below, which is unsigned and would wrap for a shorter
    // usage.
    ASSERT_GE(usage.size(), end.size());
    EXPECT_EQ(usage.substr(usage.size() - end.size()), end);
}

} // namespace
