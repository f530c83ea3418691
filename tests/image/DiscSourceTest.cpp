/*
 * Sets one disc up twice, as a folder tree and as an ISO image built from that tree, and puts the
 * same questions to both. The folder's answer mostly serves as the expected value, so a mismatch
 * shows where the image source departs from plain files. The fixture finishes the tree before it
 * makes the image, because the image is a snapshot and later changes would reach only the folder.
 * A few questions go to the image alone, to pin down failures and the files it hands over through
 * its cache.
 */
#include "ImageFixture.h"

#include "platform/DiscSource.h"
#include "platform/ImageDisc.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>

namespace {

// The sample disc, with a hidden file and links, once as a folder and once as an image: every
// question the launcher asks of its disc gets the same answer from both.
class DiscSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto tree = dir / "disc";
        std::filesystem::copy(SampleDiscFolder(), tree, std::filesystem::copy_options::recursive);
        dir.write("disc/.hidden.txt", "hidden");
        // Seen from Slides this link leads to the disc's root, so its target is on the disc; the
        // next one climbs a level higher and leaves the disc.
        std::filesystem::create_symlink("../QV_Resources.ini", tree / "Slides/settings.ini");
        std::filesystem::create_symlink("../../outside.txt", tree / "Slides/outside.txt");
        MakeIso(tree, dir / "disc.iso", {"-rockridge", "on", "-joliet", "on"});
        // Shared ownership, because the ImageDisc and the root views of the last test use the same
        // open image.
        image = std::shared_ptr<const DiscImage>(OpenImage(dir / "disc.iso"));
        ASSERT_TRUE(image);
        ResourceCache cache;
        cache.root = dir / "cache";
        folder = std::make_unique<FolderDisc>(tree);
        imageDisc = std::make_unique<ImageDisc>(image, cache);
    }

    TempDir dir;
    std::shared_ptr<const DiscImage> image;
    std::unique_ptr<FolderDisc> folder;
    std::unique_ptr<ImageDisc> imageDisc;
};

TEST_F(DiscSourceTest, ListsEveryFolderAlike) {
    // Folders still to visit, used as a stack; the empty string is the root. A child is joined
    // with a backslash, so "Slides" and "Chapter 01" give "Slides\Chapter 01" for the next round.
    std::vector<std::string> pending = {""};
    int folders = 0;
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        SCOPED_TRACE(at);
        for (const EntryKind kind : {EntryKind::Files, EntryKind::Folders}) {
            std::vector<std::string> a, b;
            std::string errorA, errorB;
            ASSERT_TRUE(folder->List(at, kind, a, errorA)) << errorA;
            ASSERT_TRUE(imageDisc->List(at, kind, b, errorB)) << errorB;
            // Compares whole vectors, so the order of the names has to agree as well as the names.
            EXPECT_EQ(a, b);
            if (kind == EntryKind::Folders)
                for (const std::string& name : a)
                    pending.push_back(at.empty() ? name : at + "\\" + name);
        }
        ++folders;
    }
    // Two sources that both listed nothing would agree too; this floor proves that the walk really
    // went down the tree.
    EXPECT_GT(folders, 10);
    std::vector<std::string> names;
    std::string error;
    EXPECT_FALSE(imageDisc->List("Missing", EntryKind::Files, names, error));
    EXPECT_FALSE(error.empty());
    // A file is no folder to list, although it exists.
    EXPECT_FALSE(imageDisc->List("QV_Resources.ini", EntryKind::Files, names, error));
}

TEST_F(DiscSourceTest, AnswersTheEntryTestAndTheLookupAlike) {
    // Covers the root, other letter case, trailing and mixed separators, a step through "..", and
    // links that stay on or leave the disc. Only agreement is checked, so the folder source sets
    // the rule for each.
    const char* entries[] = {"",
                             "QV_Resources.ini",
                             "qv_resources.ini",
                             "QV_Resources.ini/",
                             "Slides/",
                             "Slides\\Chapter 01\\",
                             "Slides\\Chapter 01\\Ch01 Lecture.ppt",
                             "Slides/../QV_Resources.ini",
                             "Slides/settings.ini",
                             "Slides/outside.txt",
                             ".hidden.txt",
                             "Missing"};
    for (const char* path : entries)
        EXPECT_EQ(folder->Exists(path), imageDisc->Exists(path)) << path;
    const char* lookups[] = {"slides\\chapter 01\\ch01 lecture.PPT",
                             "BUTTONS\\btn_exit.GIF",
                             "buttons\\",
                             "Slides\\Missing\\Part A",
                             "qv_help.HTM",
                             "Slides\\.\\chapter 01"};
    for (const char* path : lookups)
        EXPECT_EQ(folder->Resolve(path), imageDisc->Resolve(path)) << path;
}

TEST_F(DiscSourceTest, ReadsAndHandsOverTheSameBytes) {
    // A limit of 10 bytes and one of 1,048,576: both sources have to apply the limit in the same
    // way.
    for (const std::size_t max : {std::size_t{10}, std::size_t{1} << 20}) {
        std::string errorA, errorB;
        const auto a = folder->Read("QV_Resources.ini", max, errorA);
        const auto b = imageDisc->Read("QV_Resources.ini", max, errorB);
        ASSERT_TRUE(a && b) << errorA << errorB;
        EXPECT_EQ(*a, *b);
    }
    std::string error;
    EXPECT_FALSE(imageDisc->Read("Slides", 100, error));
    EXPECT_FALSE(imageDisc->Read("Missing.txt", 100, error));
    EXPECT_FALSE(error.empty());

    const auto file = imageDisc->RealPath("Slides/Chapter 01/Ch01 Lecture.ppt", error);
    ASSERT_TRUE(file) << error;
    // Compared with the sample folder itself, not with the copy the image was made from.
    EXPECT_EQ(ReadFileBytes(*file),
              ReadFileBytes(SampleDiscFolder() / "Slides/Chapter 01/Ch01 Lecture.ppt"));
    const auto help = imageDisc->RealPath("Web", error);
    ASSERT_TRUE(help) << error;
    EXPECT_TRUE(std::filesystem::is_directory(*help));
}

TEST_F(DiscSourceTest, FindsTheConfigurationByTheRootRules) {
    const RootSearch fromFolder =
        FindConfigurationInRoot(FolderRootView(dir / "disc"), "QV_Resources");
    const RootSearch fromImage = FindConfigurationInRoot(ImageRootView(image), "QV_Resources");
    // Stops here when nothing was found, since the lines below look inside the result.
    ASSERT_TRUE(fromImage.found);
    EXPECT_EQ(fromImage.found, fromFolder.found);
    EXPECT_EQ(fromImage.found->iniName, "QV_Resources.ini");
    // By autorun.inf's program, and by the one [INIT] file, when the launcher's name differs.
    EXPECT_EQ(FindConfigurationInRoot(ImageRootView(image), "Other").found,
              FindConfigurationInRoot(FolderRootView(dir / "disc"), "Other").found);
}

} // namespace
