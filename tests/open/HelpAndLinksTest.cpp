/*
 * Drives the help button and the web links of the home screen and checks what reaches the recorded
 * desktop. Start builds the disc, starts the form on it, then notes how many message boxes exist
 * and clears the launches, so Shown and WebTargets report only what a test causes afterwards. The
 * tests call the click handlers directly or through the form fixture and compare boxes and launch
 * arguments exactly. The case with no browser runs in a process of its own, started by
 * LinksWithoutABrowser.
 */
#include "actions/HelpAndLinks.h"
#include "open/Desktop.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The home screen of a disc whose .ini is IniWithSections with its URL line replaced.
class HelpAndLinksTest : public ::testing::Test {
protected:
    // The whole URL line is replaced, newline included, so an empty urlLine drops the key
    // altogether. The standard line must be present in the generated .ini, or replace throws.
    void Start(const std::string& urlLine, const std::string& extra = "") {
        std::string ini = IniWithSections({{0, "Files"}}, extra);
        const std::string standard = "URL=www.example.com\n";
        ini.replace(ini.find(standard), standard.size(), urlLine);
        disc.File("Files/a.txt", "a\n");
        disc.WriteIni(ini);
        fx.Start(disc);
        // Taken after the form has started, so boxes shown during the start are not counted
        // against the test.
        before = fx.messages.shown.size();
        Desktop().ClearLaunches();
    }
    std::vector<MessageBoxRequest> Shown() const {
        return {fx.messages.shown.begin() + static_cast<std::ptrdiff_t>(before),
                fx.messages.shown.end()};
    }
    // Launches add up since the last clear, so count is a running total: after a second click, ask
    // for 2. A launch without arguments gives an empty string and fails the comparison.
    std::vector<std::string> WebTargets(size_t count) {
        std::vector<std::string> out;
        for (const RecordedLaunch& l : Desktop().WaitForLaunches("web", count))
            out.push_back(l.args.empty() ? "" : l.args[0]);
        return out;
    }

    TestDisc disc;
    FormFixture fx;
    size_t before = 0;
};

TEST_F(HelpAndLinksTest, LogoAndWebLinkOpenThePublisherInTheBrowser) {
    Start("URL=www.example.com\n");
    EXPECT_EQ(fx.form->lblWeblink->Caption(), kPublisherWebAddress);
    fx.form->imgQVLogo->onClick();
    ASSERT_EQ(WebTargets(1).size(), 1u);
    fx.form->lblWeblink->onClick();
    const std::string expected = std::string("http://") + kPublisherWebAddress;
    EXPECT_EQ(WebTargets(2), (std::vector<std::string>{expected, expected}));
    EXPECT_TRUE(Shown().empty());
}

// The query with its ? and & must arrive unchanged as a single argument.
TEST_F(HelpAndLinksTest, IntroLinkHandsTheBookUrlOver) {
    Start("URL=https://books.example.org/title?id=7&lang=en\n");
    fx.form->lblIntroTextURL->onClick();
    EXPECT_EQ(WebTargets(1),
              std::vector<std::string>{"https://books.example.org/title?id=7&lang=en"});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HelpAndLinksTest, IntroLinkWithoutUrlReportsTheFailure) {
    Start("");
    ASSERT_EQ(fx.state.BookUrl, "NoValue");
    fx.form->lblIntroTextURL->onClick();
    EXPECT_EQ(Shown(),
              (std::vector<MessageBoxRequest>{{"Error", "NOTE: The file could not be found",
                                               MsgIcon::Exclamation, MsgButtons::Ok}}));
    EXPECT_EQ(Desktop().TotalLaunches(), 0u);
}

TEST_F(HelpAndLinksTest, LinksWithoutABrowser) {
    EXPECT_EQ(RunTestsInFreshProcess("HelpAndLinksNoBrowser.*", "no-browser"), 0);
}

// A suite name of its own lets the filter in LinksWithoutABrowser pick this test alone; rename
// both together.
class HelpAndLinksNoBrowser : public HelpAndLinksTest {};

TEST_F(HelpAndLinksNoBrowser, EveryLinkReportsThatNoProgramOpensIt) {
    if (DesktopVariant() != "no-browser")
        GTEST_SKIP() << "runs in a fresh process started by LinksWithoutABrowser";
    Start("URL=https://books.example.org/\n");
    fx.form->imgQVLogo->onClick();
    fx.form->lblWeblink->onClick();
    fx.form->lblIntroTextURL->onClick();
    const MessageBoxRequest box{
        "Error", "NOTE: There is no program associated with the specified type of file",
        MsgIcon::Exclamation, MsgButtons::Ok};
    EXPECT_EQ(Shown(), (std::vector<MessageBoxRequest>{box, box, box}));
    EXPECT_EQ(Desktop().TotalLaunches(), 0u);
}

TEST_F(HelpAndLinksTest, HelpOpensTheHelpFileBesideTheLauncher) {
    disc.File("Oka_Help.CHM", "ITSF help");
    Start("URL=www.example.com\n");
    fx.Click(fx.form->imgHelp);
    auto launches = Desktop().WaitForLaunches("help", 1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args,
              std::vector<std::string>{fs::canonical(disc.dir() / "Oka_Help.CHM").string()});
    EXPECT_EQ(launches[0].cwd, fs::canonical(disc.dir().path()).string());
    EXPECT_TRUE(Shown().empty());
}

// One name has no file, the other has a file that does not open as help. Start runs once for each,
// which renews the box count.
TEST_F(HelpAndLinksTest, HelpIsSilentWhenItCannotOpen) {
    disc.File("manual.pdf", "%PDF-1.4\n");
    for (const char* helpname : {"missing.chm", "manual.pdf"}) {
        SCOPED_TRACE(helpname);
        Start("URL=www.example.com\n", std::string("helpname=") + helpname + "\n");
        fx.Click(fx.form->imgHelp);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(Desktop().TotalLaunches(), 0u);
    }
}

} // namespace
