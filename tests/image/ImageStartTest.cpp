// A disc image given on the command line: it opens as the disc, or one sentence that names the
// image says what is wrong with it, in a box and on standard error.
#include "startup/FindDiscToOpen.h"
#include "support/ImageFixture.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Builds disc images in a temporary folder and checks what start-up decides about them, with
// scripted message boxes and modals in place of real ones. A test writes a tree, packs it with
// MakeIso or MakeUdf and hands the image to Start, whose decision carries either a disc or an exit
// status. The boxes pile up in the fixture over several Start calls, so a count of them covers all
// calls since the last clear.
class ImageStartTest : public ::testing::Test {
protected:
    StartDecision Start(const fs::path& argument) {
        return FindDiscToOpen({dir / "usr/bin/QV_Resources", argument, "", std::nullopt}, messages,
                              modals);
    }
    TempDir dir;
    ScriptedMessageBoxService messages;
    ScriptedModalRunner modals;
};

TEST_F(ImageStartTest, AnImageOpensWhateverItsNameWithTheConfigurationOfItsRoot) {
    // The .ini lies where autorun.inf's program lies, under another name than the launcher's.
    dir.write("tree/AUTORUN.INF", "[autorun]\r\nopen=Disc\\Start.exe /quiet\r\n");
    dir.write("tree/Disc/Start.ini", "[INIT]\r\n");
    MakeIso(dir / "tree", dir / "course.download", {"-rockridge", "on", "-joliet", "on"});
    const StartDecision d = Start(dir / "course.download");
    ASSERT_TRUE(d.disc);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(d.disc->image);
    EXPECT_EQ(d.disc->innerFolder, "Disc");
    // The image file stands in the path like a folder: appFolder ends in a slash, while
    // innerFolder is relative to the image's root and has none.
    EXPECT_EQ(d.disc->appFolder, (dir / "course.download").native() + "/Disc/");
    EXPECT_EQ(d.disc->configFile, dir / "course.download" / "Disc" / "Start.ini");
}

// A UDF image without any ISO 9660 part is known by its signature too; a damaged one is told in
// the same one sentence.
TEST_F(ImageStartTest, AUdfImageOpensByItsSignature) {
    dir.write("tree/QV_Resources.ini", "[INIT]\r\n");
    dir.write("tree/Notes/read me.txt", "notes");
    MakeUdf(dir / "tree", dir / "course.download", true);
    const StartDecision d = Start(dir / "course.download");
    ASSERT_TRUE(d.disc);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(d.disc->innerFolder, "");
    EXPECT_EQ(d.disc->configFile, dir / "course.download" / "QV_Resources.ini");

    // Keeps 40 blocks of 2048 bytes, 81920 in all. The signature must survive the cut, or the
    // sentence would say that this is no disc image.
    fs::resize_file(dir / "course.download", 40 * 2048);
    const StartDecision bad = Start(dir / "course.download");
    EXPECT_FALSE(bad.disc);
    EXPECT_EQ(bad.exitStatus, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    // A search limited to position 0 makes this a test of how the sentence begins; what follows
    // "damaged" is left open.
    EXPECT_EQ(messages.shown[0].text.rfind("The disc image \"" +
                                               (dir / "course.download").native() +
                                               "\" cannot be used: it is damaged",
                                           0),
              0u)
        << messages.shown[0].text;
}

TEST_F(ImageStartTest, ABadImageIsToldOnceByItsName) {
    dir.write("tree/readme.txt", "no configuration here\n");
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string says;
    };
    const Case cases[] = {
        {"not an image", [&](const fs::path& p) { dir.write(p.filename(), "plain text\n"); },
         "is not an ISO 9660 or UDF disc image"},
        {"truncated",
         [&](const fs::path& p) {
             MakeIso(dir / "tree", p, {"-rockridge", "on"});
             // Leaves blocks 0 to 16, 34816 bytes. ISO 9660 puts its first volume descriptor in
             // block 16, so the image is still recognised but its folders are gone.
             fs::resize_file(p, 17 * 2048);
         },
         "is damaged"},
        {"no configuration",
         [&](const fs::path& p) {
             MakeIso(dir / "tree", p, {"-rockridge", "on"});
         },
         "found no disc configuration in the disc image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path iso = dir / "Course Disc.ISO";
        fs::remove(iso);
        c.make(iso);
        // Without this the second case would count two boxes, its own and the first one's.
        messages.shown.clear();
        testing::internal::CaptureStderr();
        const StartDecision d = Start(iso);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(d.disc);
        EXPECT_EQ(d.exitStatus, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        const std::string& sentence = messages.shown[0].text;
        // Equality, not a search: standard error may hold nothing but the box's sentence and a
        // newline.
        EXPECT_EQ(err, sentence + "\n");
        EXPECT_NE(sentence.find("\"" + iso.native() + "\""), std::string::npos) << sentence;
        EXPECT_NE(sentence.find(c.says), std::string::npos) << sentence;
        EXPECT_EQ(modals.shownCount, 0);
    }
}

} // namespace
