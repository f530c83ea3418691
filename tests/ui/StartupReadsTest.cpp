#include "config/ConfigReports.h"
#include "controls/Geometry.h"
#include "image/ImageCache.h"
#include "startup/StartupPictures.h"
#include "support/ImageFixture.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"
#include "support/WatchedDisc.h"

#include <QTest>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Before its first frame the window reads the configuration and the pictures that frame shows,
// each once, and no other file of the disc; the warning still names every picture the disc
// lacks, in start-up's order. Once the frame is painted, the pictures the window shows next are
// read ahead, and each is still loaded from its file when it is set. The same for a folder
// and for a disc image.
TEST(StartupReads, TheFirstFrameReadsOnlyWhatItShowsAndTheRestIsReadAheadAfterIt) {
    for (const bool image : {false, true}) {
        SCOPED_TRACE(image ? "image" : "folder");
        TestDisc disc;
        disc.Folder("A/One");
        disc.Folder("B");
        // Section 6 comes after section 1, its picture before it on the disc.
        disc.WriteIni(IniWithSections({{1, "B"}, {6, "A"}}));
        const fs::path buttons = disc.dir() / "buttons";
        fs::remove(buttons / "btn_save.gif");
        fs::remove(buttons / "btn_exit_over.gif");
        fs::rename(buttons / "data_over.gif", buttons / "Data_Over.GIF"); // found all the same
        TempDir out;
        DiscPaths paths = disc.Paths();
        std::shared_ptr<const DiscAccess> inner = FolderDiscAccess(disc.AppFolder());
        std::shared_ptr<const DiscImage> opened;
        if (image) {
            const fs::path iso = out / "disc.iso";
            MakeIso(disc.dir().path(), iso, {"-rockridge", "on", "-joliet", "on"});
            opened = OpenImage(iso);
            inner = ImageDiscAccess(opened, "", ResourceCache{(out / "cache").native()});
            paths = DiscPaths(inner->AppFolder(), inner->AppFolder() + "QV_Resources.ini");
        }
        const auto watched = std::make_shared<WatchedDisc>(inner);
        paths.access = watched;
        AppState state;
        ScriptedMessageBoxService messages;
        std::unique_ptr<frmMainForm> form = CreateMainForm(state, messages, paths);

        const std::string b = paths.appFolder + "buttons/";
        const std::map<std::string, int> firstFrame = {
            {paths.iniPath, 1},      {b + "backgrnd.gif", 1},      {b + "btn_exit.gif", 1},
            {b + "btn_help.gif", 1}, {b + "btn_home_over.gif", 1}, {b + "data.gif", 1},
            {b + "slides.gif", 1},
        };
        EXPECT_EQ(watched->Reads(), firstFrame);
        if (opened) {
            // The background first, beside the fonts' set-up; then the configuration, which
            // names the pictures; then those in the order of their data in the image.
            const std::vector<std::string> order = watched->ReadOrder();
            ASSERT_EQ(order.size(), firstFrame.size());
            EXPECT_EQ(order[0], b + "backgrnd.gif");
            EXPECT_EQ(order[1], paths.iniPath);
            std::vector<std::uint64_t> places;
            for (std::size_t i = 2; i < order.size(); ++i) {
                const auto id = opened->Index().FindExact(order[i].substr(paths.appFolder.size()));
                ASSERT_TRUE(id) << order[i];
                places.push_back(opened->Index().At(*id).dataOffset);
            }
            EXPECT_TRUE(std::is_sorted(places.begin(), places.end()));
        }
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown.back(),
                  MakeMissingPicturesWarning({b + "btn_save.gif", b + "btn_exit_over.gif"}));
        EXPECT_EQ(messages.shown.size(), 1u);

        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !watched->ReadAhead().empty(); }, 20000));
        std::vector<std::string> ahead = watched->ReadAhead();
        std::vector<std::string> expected = {
            b + "Data_Over.GIF",     b + "slides_over.gif",   b + "btn_exit_over.gif",
            b + "btn_help_over.gif", b + "btn_open_over.gif", b + "btn_install_over.gif",
            b + "btn_save_over.gif", b + "btn_home_over.gif", b + "btn_open.gif",
            b + "btn_install.gif",   b + "btn_save.gif",      b + "btn_home.gif",
        };
        std::sort(ahead.begin(), ahead.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ahead, expected);
        EXPECT_EQ(watched->Reads(), firstFrame); // reading ahead keeps nothing, loads nothing

        // The hover picture and the Open picture are loaded from their files when they are set.
        UserMove(form.get(), QPoint(630, 300));
        UserMove(form->imgOka[6], QPoint(4, 4));
        EXPECT_TRUE(form->imgButton->HasPicture());
        EXPECT_EQ(watched->Reads()[b + "Data_Over.GIF"], 1);
        UserClick(form->imgButton, QPoint(4, 4));
        EXPECT_TRUE(form->imgOpenInstall->isVisible());
        EXPECT_TRUE(form->imgOpenInstall->HasPicture());
        EXPECT_GE(watched->Reads()[b + "btn_open.gif"], 1);
        UserMove(form.get(), QPoint(630, 300)); // the pointer leaves no button under it
    }
}

// A configuration that fails while it is read gets one sentence before the window, not a row
// of reports; the window then opens as for a disc without settings.
TEST(StartupReads, AConfigurationThatFailsWhileItIsReadGetsOneSentence) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({{0, "A"}}));
    const auto watched = std::make_shared<WatchedDisc>(FolderDiscAccess(disc.AppFolder()));
    watched->FailReads(disc.IniPath(), EIO);
    DiscPaths paths = disc.Paths();
    paths.access = watched;
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form = CreateMainForm(state, messages, paths);
    EXPECT_EQ(messages.shown, std::vector<MessageBoxRequest>{
                                  MakeUnreadableIniWarning(disc.IniPath(), "Input/output error")});
    EXPECT_EQ(watched->Reads()[disc.IniPath()], 1);
    EXPECT_FALSE(Shown(form->imgOka[0]));
    EXPECT_EQ(form->lblBookName->Caption(), "NoValue");
}

} // namespace
