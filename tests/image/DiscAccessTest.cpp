/*
 * Compares two ways of reaching the same disc, a folder and an ISO image made from that folder.
 * The fixture prepares the tree, builds the image from it and opens both; each test then puts one
 * question to both sides and expects equal answers. Since the two sides have different base paths,
 * a relative path is turned into a full one by OnFolder or OnImage, and results are compared
 * without the base. The last test leaves the access objects aside and runs the configuration
 * search on both root views.
 */
#include "support/ImageFixture.h"

#include "disc/DiscAccess.h"
#include "disc/ImageDisc.h"
#include "support/NameListNames.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>

namespace {

// The sample disc, with a hidden file and links, once as a folder and once as an image: every
// question the launcher asks of its disc gets the same answer from both.
class DiscAccessTest : public ::testing::Test {
protected:
    // The order matters: the tree must be complete before MakeIso reads it, because a file added
    // later would exist on the folder side only.
    void SetUp() override {
        const auto tree = dir / "disc";
        // A copy, so that the hidden file and the links are not added to the sample disc itself.
        std::filesystem::copy(SampleDiscFolder(), tree, std::filesystem::copy_options::recursive);
        dir.write("disc/.hidden.txt", "hidden");
        // From Slides, ".." is the disc's root, so this link stays on the disc. The next one
        // climbs one level further, to a name beside the tree that does not exist.
        std::filesystem::create_symlink("../QV_Resources.ini", tree / "Slides/settings.ini");
        std::filesystem::create_symlink("../../outside.txt", tree / "Slides/outside.txt");
        // Rock Ridge is needed here, as Joliet has no way to record symbolic links.
        MakeIso(tree, dir / "disc.iso", {"-rockridge", "on", "-joliet", "on"});
        image = std::shared_ptr<const DiscImage>(OpenImage(dir / "disc.iso"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // image without checking it again.
        ASSERT_TRUE(image);
        ResourceCache cache;
        // Puts the cache inside the temporary folder, so that runs do not share it.
        cache.root = dir / "cache";
        // OnFolder and OnImage append the relative path with no separator of their own, so the
        // base has to end in a slash.
        folder = FolderDiscAccess(tree.native() + "/");
        imageDisc = ImageDiscAccess(image, "", cache);
    }
    // The same path below each disc folder.
    std::string OnFolder(const std::string& rel) const { return folder->AppFolder() + rel; }
    std::string OnImage(const std::string& rel) const { return imageDisc->AppFolder() + rel; }

    // Declared first and therefore destroyed last, after the objects that use the image and the
    // cache inside it.
    TempDir dir;
    std::shared_ptr<const DiscImage> image;
    std::shared_ptr<const DiscAccess> folder;
    std::shared_ptr<const DiscAccess> imageDisc;
};

TEST_F(DiscAccessTest, ListsEveryFolderAlike) {
    // Relative paths still to visit, used as a stack; the empty one is the root.
    std::vector<std::string> pending = {""};
    int folders = 0;
    while (!pending.empty()) {
        const std::string at = pending.back();
        pending.pop_back();
        SCOPED_TRACE(at);
        FolderEntries a, b;
        std::string errorA, errorB;
        ASSERT_TRUE(folder->List(OnFolder(at), a, errorA)) << errorA;
        ASSERT_TRUE(imageDisc->List(OnImage(at), b, errorB)) << errorB;
        EXPECT_EQ(Names(a.files), Names(b.files));
        EXPECT_EQ(Names(a.folders), Names(b.folders));
        // Following one side is enough: a folder that the image lacks fails the comparison above,
        // and its own listing then ends the test.
        for (const std::string& name : Names(a.folders))
            pending.push_back(at.empty() ? name : at + "/" + name);
        ++folders;
    }
    // Guards against a walk that passes because it hardly went anywhere.
    EXPECT_GT(folders, 10);
    FolderEntries entries;
    std::string error;
    EXPECT_FALSE(imageDisc->List(OnImage("Missing"), entries, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(imageDisc->List(OnImage("QV_Resources.ini"), entries, error));
    // Nothing outside the image's own path is read through it.
    EXPECT_FALSE(imageDisc->List(dir.path(), entries, error));
}

TEST_F(DiscAccessTest, AnswersTheEntryTestAndTheLookupAlike) {
    // The rows carry no expected value; the folder is the reference. They vary the letter case, a
    // trailing slash on files and folders, "..", and links on and off the disc.
    const char* entries[] = {"",
                             "QV_Resources.ini",
                             "qv_resources.ini",
                             "QV_Resources.ini/",
                             "Slides/",
                             "Slides/Chapter 01/",
                             "Slides/Chapter 01/Ch01 Lecture.ppt",
                             "Slides/../QV_Resources.ini",
                             "Slides/settings.ini",
                             "Slides/outside.txt",
                             ".hidden.txt",
                             "Missing"};
    for (const char* path : entries)
        EXPECT_EQ(folder->Exists(OnFolder(path)), imageDisc->Exists(OnImage(path))) << path;
    const char* lookups[] = {"slides\\chapter 01\\ch01 lecture.PPT",
                             "BUTTONS\\btn_exit.GIF",
                             "buttons\\",
                             "Slides\\Missing\\Part A",
                             "qv_help.HTM",
                             "Slides\\.\\chapter 01"};
    for (const char* path : lookups) {
        // The base is cut off before comparing. As substr throws when a string is shorter than the
        // cut, Find has to return something at least as long as the base even for a path that does
        // not exist.
        const std::string a = folder->Find(OnFolder(path));
        const std::string b = imageDisc->Find(OnImage(path));
        EXPECT_EQ(a.substr(folder->AppFolder().size()), b.substr(imageDisc->AppFolder().size()))
            << path;
    }
}

TEST_F(DiscAccessTest, ReadsAndHandsOverTheSameBytes) {
    for (const std::size_t max : {std::size_t{10}, std::size_t{1} << 20}) {
        std::string a, b, errorA, errorB;
        const bool readA = folder->Read(OnFolder("QV_Resources.ini"), max, a, errorA);
        const bool readB = imageDisc->Read(OnImage("QV_Resources.ini"), max, b, errorB);
        EXPECT_EQ(readA, readB) << errorA << errorB; // a file larger than max is refused by both
        // Compared after a refusal as well, so both sides must leave the same content behind when
        // the limit of 10 bytes is too small.
        EXPECT_EQ(a, b);
    }
    std::string bytes, error;
    EXPECT_FALSE(imageDisc->Read(OnImage("Slides"), 100, bytes, error));
    EXPECT_FALSE(imageDisc->Read(OnImage("Missing.txt"), 100, bytes, error));
    EXPECT_FALSE(error.empty());

    const auto file =
        imageDisc->RealPath(OnImage("Slides/Chapter 01/Ch01 Lecture.ppt"), false, error);
    ASSERT_TRUE(file) << error;
    // Compared with the sample disc itself, not with the copy that the image was made from.
    EXPECT_EQ(ReadFileBytes(*file),
              ReadFileBytes(SampleDiscFolder() / "Slides/Chapter 01/Ch01 Lecture.ppt"));
    const auto help = imageDisc->RealPath(OnImage("Web"), false, error);
    ASSERT_TRUE(help) << error;
    // A folder in the image can be handed over too, and arrives as a real folder on the file
    // system.
    EXPECT_TRUE(std::filesystem::is_directory(*help));
}

TEST_F(DiscAccessTest, FindsTheConfigurationByTheRootRules) {
    const RootSearch fromFolder =
        FindConfigurationInRoot(FolderRootView(dir / "disc"), "QV_Resources");
    const RootSearch fromImage = FindConfigurationInRoot(ImageRootView(image), "QV_Resources");
    // Ends the test here if nothing was found, since the result is dereferenced below.
    ASSERT_TRUE(fromImage.found);
    EXPECT_EQ(fromImage.found, fromFolder.found);
    EXPECT_EQ(fromImage.found->iniName, "QV_Resources.ini");
    // By autorun.inf's program, and by the one [INIT] file, when the launcher's name differs.
    EXPECT_EQ(FindConfigurationInRoot(ImageRootView(image), "Other").found,
              FindConfigurationInRoot(FolderRootView(dir / "disc"), "Other").found);
}

} // namespace
