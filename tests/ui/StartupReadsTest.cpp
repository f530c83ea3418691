#include "startup/StartupPictures.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"
#include "support/WatchedDisc.h"

#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Before its first frame the window reads the configuration and the pictures that frame shows,
// each once, and no other file of the disc; the warning still names every picture the disc
// lacks, in start-up's order. Once the frame is painted, the pictures the window shows next are
// read ahead, and each is still loaded from its file when it is set.
TEST(StartupReads, TheFirstFrameReadsOnlyWhatItShowsAndTheRestIsReadAheadAfterIt) {
    TestDisc disc;
    disc.Folder("A/One");
    disc.Folder("B");
    disc.WriteIni(IniWithSections({{0, "A"}, {1, "B"}}));
    const fs::path buttons = disc.dir() / "buttons";
    fs::remove(buttons / "btn_save.gif");
    fs::remove(buttons / "btn_exit_over.gif");
    fs::rename(buttons / "manual_over.gif", buttons / "Manual_Over.GIF"); // found all the same
    const auto watched = std::make_shared<WatchedDisc>(FolderDiscAccess(disc.AppFolder()));
    DiscPaths paths = disc.Paths();
    paths.access = watched;
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form = CreateMainForm(state, messages, paths);

    const std::string b = disc.AppFolder() + "buttons/";
    const std::map<std::string, int> firstFrame = {
        {disc.IniPath(), 1},     {b + "backgrnd.gif", 1},      {b + "btn_exit.gif", 1},
        {b + "btn_help.gif", 1}, {b + "btn_home_over.gif", 1}, {b + "manual.gif", 1},
        {b + "slides.gif", 1},
    };
    EXPECT_EQ(watched->Reads(), firstFrame);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back(),
              MakeMissingPicturesWarning({b + "btn_save.gif", b + "btn_exit_over.gif"}));
    EXPECT_EQ(messages.shown.size(), 1u);

    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watched->ReadAhead().empty(); }, 20000));
    std::vector<std::string> ahead = watched->ReadAhead();
    std::vector<std::string> expected = {
        b + "Manual_Over.GIF",   b + "slides_over.gif",   b + "btn_exit_over.gif",
        b + "btn_help_over.gif", b + "btn_open_over.gif", b + "btn_install_over.gif",
        b + "btn_save_over.gif", b + "btn_home_over.gif", b + "btn_open.gif",
        b + "btn_install.gif",   b + "btn_save.gif",      b + "btn_home.gif",
    };
    std::sort(ahead.begin(), ahead.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ahead, expected);
    EXPECT_EQ(watched->Reads(), firstFrame); // reading ahead keeps nothing, loads nothing

    // The hover picture and the Open picture are loaded from their files when they are set.
    UserMove(form->imgOka[0], QPoint(4, 4));
    EXPECT_TRUE(form->imgButton->HasPicture());
    EXPECT_EQ(watched->Reads()[b + "Manual_Over.GIF"], 1);
    UserClick(form->imgButton, QPoint(4, 4));
    EXPECT_TRUE(form->imgOpenInstall->isVisible());
    EXPECT_TRUE(form->imgOpenInstall->HasPicture());
    EXPECT_GE(watched->Reads()[b + "btn_open.gif"], 1);
}

} // namespace
