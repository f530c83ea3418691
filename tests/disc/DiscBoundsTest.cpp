#include "disc/DiscBounds.h"
#include "disc/DirectoryListing.h"

#include "support/NameListNames.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A disc folder with a section, and a folder beside it that is not on the disc: its secrets,
// a program and a folder of outside files.
class DiscLinksTest : public ::testing::Test {
protected:
    DiscLinksTest() {
        tmp.write("disc/Sec/real.pdf", "pdf");
        tmp.write("disc/Sec/Chapter/inside.ppt", "ppt");
        tmp.write("disc/Shared/common.pdf", "shared");
        tmp.write("outside/secret", "secret");
        tmp.write("outside/Folder/x.txt", "x");
        tmp.write("sibling/beside.pdf", "beside");
        disc = FindDiscBounds(Disc().native(), "");
    }
    fs::path Disc() const { return tmp / "disc"; }
    void Link(const fs::path& target, const std::string& at) const {
        ASSERT_EQ(symlink(target.c_str(), (Disc() / at).c_str()), 0) << at;
    }

    TempDir tmp;
    DiscBounds disc;
};

TEST_F(DiscLinksTest, LinksAreListedOnlyWhenTheyEndOnTheDisc) {
    Link("../Shared/common.pdf", "Sec/shared.pdf"); // relative, stays on the disc
    Link(Disc() / "Shared", "Sec/SharedFolder");    // absolute, stays on the disc
    Link(tmp / "outside/secret", "Sec/secret.pdf"); // a file off the disc
    Link("../../outside/Folder", "Sec/Escape");     // a folder off the disc
    Link("hop1", "Sec/chain.pdf");                  // leaves at the second level:
    Link("../Shared/hop2", "Sec/hop1");             // chain -> hop1 -> hop2 -> outside
    Link(tmp / "outside/secret", "Shared/hop2");
    Link("..", "Sec/Up");       // the disc folder itself
    Link("../..", "Sec/Above"); // the folder that holds the disc
    Link("missing", "Sec/dangling.pdf");
    Link("loop", "Sec/loop");

    FolderEntries entries;
    std::string error;
    ASSERT_TRUE(ListFolder(Disc() / "Sec", &disc, entries, error)) << error;
    EXPECT_EQ(Names(entries.files), (std::vector<std::string>{"real.pdf", "shared.pdf"}));
    EXPECT_EQ(Names(entries.folders), (std::vector<std::string>{"Chapter", "SharedFolder", "Up"}));

    // Without bounds (a folder of the user's own) every link that leads somewhere is listed.
    ASSERT_TRUE(ListFolder(Disc() / "Sec", nullptr, entries, error)) << error;
    EXPECT_EQ(Names(entries.files), (std::vector<std::string>{"chain.pdf", "hop1", "real.pdf",
                                                              "secret.pdf", "shared.pdf"}));
    EXPECT_EQ(Names(entries.folders),
              (std::vector<std::string>{"Above", "Chapter", "Escape", "SharedFolder", "Up"}));
}

TEST_F(DiscLinksTest, AFollowedPathMayNotBeLedOffTheDiscByALink) {
    Link(tmp / "outside/secret", "Sec/secret.pdf");
    Link(tmp / "outside/Folder", "Sec/Escape");
    Link("../Shared", "Sec/SharedFolder");
    Link("hop", "Sec/chain.pdf");
    Link(tmp / "outside/secret", "Sec/hop");
    ASSERT_EQ(symlink((tmp / "outside/secret").c_str(), (tmp / "sibling/out.pdf").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "sibling").c_str(), (tmp / "beside").c_str()), 0);

    const std::string d = Disc().native();
    struct Case {
        std::string path;
        bool stays;
    };
    const Case cases[] = {
        {d + "/Sec/real.pdf", true},
        {d + "/Sec/SharedFolder/common.pdf", true},
        {d + "/Sec/secret.pdf", false},
        {d + "/Sec/Escape/x.txt", false}, // through a folder link off the disc
        {d + "/Sec/chain.pdf", false},    // the second level leaves
        {d + "/Sec/../Sec/real.pdf", true},
        {d + "/../sibling/beside.pdf", true}, // a folder the .ini names beside the disc
        {d + "/../beside/beside.pdf", true},  // reached through a link that is not the disc's
        {d + "/../sibling/out.pdf", false},   // the file itself is a link off the disc
        {d + "/Sec/missing.pdf", true},       // opening it fails in the normal way
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathStaysOnDisc(disc, c.path), c.stays) << c.path;
}

TEST(DiscBounds, TheDiscIsItsResolvedFolderOrTheWholeOpticalMedium) {
    TempDir tmp;
    tmp.write("medium/Launcher/QV_Resources.ini", "");
    tmp.mkdir("medium/Manual");
    ASSERT_EQ(symlink((tmp / "medium").c_str(), (tmp / "cdrom").c_str()), 0);
    const std::string medium = fs::canonical(tmp / "medium").native();
    const std::string launcher = (tmp / "cdrom/Launcher/").native();

    // On an ordinary file system the disc folder is the disc.
    const DiscBounds folder = FindDiscBounds(launcher, "/dev/sda1 / ext4 rw 0 0\n");
    EXPECT_EQ(folder.root, medium + "/Launcher");
    EXPECT_FALSE(IsOnDisc(folder, medium + "/Manual"));
    EXPECT_FALSE(IsOnDisc(folder, medium + "/Launcher2")); // a name that only starts the same
    EXPECT_TRUE(IsOnDisc(folder, medium + "/Launcher"));

    // On a CD or DVD the whole medium is.
    for (const char* type : {"iso9660", "udf"}) {
        const std::string table =
            "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 " + medium + " " + type + " ro 0 0\n";
        const DiscBounds cd = FindDiscBounds(launcher, table);
        EXPECT_EQ(cd.root, medium) << type;
        EXPECT_TRUE(IsOnDisc(cd, medium + "/Manual")) << type;
    }

    // A disc folder that cannot be found holds nothing.
    const DiscBounds gone = FindDiscBounds((tmp / "gone/").native(), "");
    EXPECT_TRUE(gone.root.empty());
    EXPECT_FALSE(IsOnDisc(gone, medium));
}

TEST(FolderListing, OneReadGivesFilesAndFoldersInNameOrder) {
    TempDir dir;
    for (const char* f : {"b.pdf", "A.pdf", "a.pdf", "_x", "Z1", "z0", ".hidden", "r\xE9sum\xE9"})
        dir.write(f, "x");
    for (const char* d : {"Beta", "alpha", ".git"})
        dir.mkdir(d);
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);

    FolderEntries entries;
    std::string error;
    ASSERT_TRUE(ListFolder(dir.path(), nullptr, entries, error)) << error;
    EXPECT_EQ(Names(entries.files), (std::vector<std::string>{"_x", "A.pdf", "a.pdf", "b.pdf",
                                                              "r\xE9sum\xE9", "z0", "Z1"}));
    EXPECT_EQ(Names(entries.folders), (std::vector<std::string>{"alpha", "Beta"}));

    // The listing's order is NameLess's, for names that differ in case, length and bytes above
    // ASCII.
    TempDir tricky;
    std::vector<std::string> names = {
        "a", "A", "a.", "ab", "aB", "Ab", "AB", "_", "[", "`", "{", "@", "a b", "a\x7f", "aa",
        "a\xC3\xA9", "a\xFF", "Z", "z", "zZ", "Zz", "1", "10", "9", "~", "\xC3\x89t\xC3\xA9",
        "\xC3\xA9t\xC3\xA9",
        // Longer names, which differ only past their first eight
        // bytes, in case or in length.
        "Lecture notes part 10.pdf", "lecture NOTES part 9.pdf", "LECTURE NOTES PART 1.pdf",
        "lecture notes part 1.pdf", "Lecture notes part 1.pdfx", "lecture notes part 1",
        "abcdefghIJKLMNOPq", "ABCDEFGHijklmnop", "abcdefgh", "abcdefgh_", "abcdefgH_"};
    for (const std::string& n : names)
        tricky.write(n, "");
    ASSERT_TRUE(ListFolder(tricky.path(), nullptr, entries, error)) << error;
    std::sort(names.begin(), names.end(), NameLess);
    EXPECT_EQ(Names(entries.files), names);
    // The same order from plain lower-case copies: compared as bytes, ties broken by the names.
    auto lower = [](std::string n) {
        for (char& c : n)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return n;
    };
    std::vector<std::string> byCopies = names;
    std::sort(byCopies.begin(), byCopies.end(), [&](const std::string& a, const std::string& b) {
        return std::pair(lower(a), a) < std::pair(lower(b), b);
    });
    EXPECT_EQ(byCopies, names);

    EXPECT_FALSE(ListFolder(dir / "missing", nullptr, entries, error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(entries.files.empty());
    EXPECT_TRUE(entries.folders.empty());
    EXPECT_FALSE(ListFolder(dir / "b.pdf", nullptr, entries, error));
    EXPECT_EQ(error, "Not a directory");
}

} // namespace
