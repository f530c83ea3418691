#include "image/IsoTree.h"

#include "support/ImageFixture.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A tree with what discs carry: nested folders, a folder of several blocks of records, empty
// and executable files, long and non-ASCII names, links of each kind and a hard link.
void MakeTree(const TempDir& dir) {
    dir.write("tree/QV_Resources.ini", "[INIT]\r\nBook=B\r\n");
    dir.write("tree/Chapter 1/Lesson Notes 1.pdf", "L1");
    dir.write("tree/Chapter 1/empty.txt", "");
    dir.write("tree/\xc3\x9c"
              "bungen/L\xc3\xb6sung.txt",
              "U");
    dir.write("tree/Long " + std::string(180, 'n') + ".txt", "long");
    dir.write("tree/A/B/C/D/E/F/G/H/I/J/deep.txt", "deep");
    dir.write("tree/run.sh", "#!/bin/sh\n");
    fs::permissions(dir / "tree/run.sh", fs::perms::owner_exec, fs::perm_options::add);
    for (int i = 0; i < 300; ++i)
        dir.write("tree/Many/file " + std::to_string(i) + ".txt", std::to_string(i));
    fs::create_symlink("Chapter 1/Lesson Notes 1.pdf", dir / "tree/notes.pdf");
    fs::create_symlink("Chapter 1", dir / "tree/chapter");
    fs::create_symlink("../../outside", dir / "tree/A/out");
    fs::create_symlink("/etc/passwd", dir / "tree/A/absolute");
    fs::create_symlink("missing.txt", dir / "tree/A/nowhere");
    fs::create_hard_link(dir / "tree/run.sh", dir / "tree/Chapter 1/run again.sh");
}

// Every entry of two indexes alike, field by field.
void ExpectSameIndex(const ImageIndex& got, const ImageIndex& want) {
    ASSERT_EQ(got.Size(), want.Size());
    for (std::uint32_t id = 0; id < got.Size(); ++id) {
        SCOPED_TRACE(want.PathOf(id));
        const ImageEntry& g = got.At(id);
        const ImageEntry& w = want.At(id);
        ExpectSameEntry(got, id, want, id);
        EXPECT_EQ(g.parent, w.parent);
        if (w.kind == ImageEntryKind::Folder) {
            EXPECT_EQ(g.first, w.first);
            EXPECT_EQ(g.count, w.count);
        }
    }
}

// The tree read straight from the directory records is the one the image library gives, for
// each kind of image xorriso makes; layouts the reader leaves to the library still open with
// the library's tree, or fail with the library's reason.
TEST(IsoTree, ReadsTheTreeTheLibraryGives) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<std::string> after;
        bool direct; // read by the direct reader, not left to the library
    };
    const Case cases[] = {
        {"Rock Ridge and Joliet", {"-rockridge", "on", "-joliet", "on"}, {}, true},
        {"Rock Ridge with inode numbers and hard links",
         {"-rockridge", "on", "-compliance", "new_rr", "-hardlinks", "on"},
         {},
         true},
        {"Joliet only", {"-rockridge", "off", "-joliet", "on"}, {}, true},
        {"8.3 names only", {"-rockridge", "off", "-joliet", "off"}, {}, true},
        {"zisofs-compressed files",
         {"-rockridge", "on", "-zisofs", "level=9:block_size=32k"},
         {"-set_filter_r", "--zisofs", "/", "--"},
         true},
        {"relocated deep folders",
         {"-rockridge", "on", "-compliance", "deep_paths_off"},
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTree(dir);
        MakeIso(dir / "tree", dir / "disc.iso", c.settings, c.after);
        std::string libraryError;
        const auto library =
            DiscImage::Open(dir / "disc.iso", libraryError, DiscImage::IsoIndexing::Library);

        const int fd = open((dir / "disc.iso").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        ImageIndex direct;
        const IsoTreeRead read =
            ReadIsoTree(fd, static_cast<std::uint64_t>(st.st_size), direct, DiscImage::kMaxEntries);
        close(fd);
        EXPECT_EQ(read, c.direct ? IsoTreeRead::Done : IsoTreeRead::Unusual);
        std::string error;
        const auto opened = DiscImage::Open(dir / "disc.iso", error);
        if (!library) {
            // The library's reader refuses xorriso's relocation of deep folders.
            EXPECT_FALSE(opened);
            EXPECT_EQ(error, libraryError);
            continue;
        }
        if (read == IsoTreeRead::Done)
            ExpectSameIndex(direct, library->Index());
        ASSERT_TRUE(opened) << error;
        ExpectSameIndex(opened->Index(), library->Index());
    }
}

// Images made by genisoimage keep the root's own continuation apart from the folders' records;
// they are read directly too, as the library reads them, while no other record needs a
// continuation (else the order in which the library reads continuations decides, and the tree
// is left to it).
TEST(IsoTree, ReadsGenisoimageImages) {
    const std::vector<std::string> settings[] = {{"-R", "-J"}, {"-J"}, {"-R", "-l"}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s.front() + (s.size() > 1 ? " " + s.back() : std::string()));
        TempDir dir;
        // No long names and no folders deeper than eight levels (genisoimage moves those).
        dir.write("tree/QV_Resources.ini", "[INIT]\r\nBook=B\r\n");
        dir.write("tree/Chapter 1/Lesson Notes 1.pdf", "L1");
        dir.write("tree/Chapter 1/empty.txt", "");
        for (int i = 0; i < 300; ++i)
            dir.write("tree/Many/file " + std::to_string(i) + ".txt", std::to_string(i));
        fs::create_symlink("Chapter 1/Lesson Notes 1.pdf", dir / "tree/notes.pdf");
        std::vector<std::string> argv = {"genisoimage", "-quiet"};
        argv.insert(argv.end(), s.begin(), s.end());
        argv.insert(argv.end(), {"-o", (dir / "disc.iso").native(), (dir / "tree").native()});
        ASSERT_TRUE(RunProgram(argv));
        std::string error;
        const auto library =
            DiscImage::Open(dir / "disc.iso", error, DiscImage::IsoIndexing::Library);
        ASSERT_TRUE(library) << error;
        const int fd = open((dir / "disc.iso").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ImageIndex direct;
        const IsoTreeRead read =
            ReadIsoTree(fd, fs::file_size(dir / "disc.iso"), direct, DiscImage::kMaxEntries);
        close(fd);
        EXPECT_EQ(read, IsoTreeRead::Done);
        if (read == IsoTreeRead::Done)
            ExpectSameIndex(direct, library->Index());
    }
}

// A Joliet name the library would compose differently (a letter and a combining mark) is left
// to the library, which gives it as ever.
TEST(IsoTree, LeavesNamesThatMayRecomposeToTheLibrary) {
    TempDir dir;
    dir.write("tree/U\xcc\x88"
              "bung.txt",
              "u");
    MakeIso(dir / "tree", dir / "disc.iso", {"-rockridge", "off", "-joliet", "on"});
    ImageIndex direct;
    const int fd = open((dir / "disc.iso").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const IsoTreeRead read =
        ReadIsoTree(fd, fs::file_size(dir / "disc.iso"), direct, DiscImage::kMaxEntries);
    close(fd);
    EXPECT_EQ(read, IsoTreeRead::Unusual);
    std::string error;
    const auto library = DiscImage::Open(dir / "disc.iso", error, DiscImage::IsoIndexing::Library);
    ASSERT_TRUE(library) << error;
    const auto opened = OpenImage(dir / "disc.iso");
    ASSERT_TRUE(opened);
    ExpectSameIndex(opened->Index(), library->Index());
}

// The reader stops at the most entries it may take, rather than filling the memory.
TEST(IsoTree, StopsAtTheMostEntries) {
    TempDir dir;
    for (int i = 0; i < 10; ++i)
        dir.write("tree/Docs/file " + std::to_string(i) + ".txt", "x");
    MakeIso(dir / "tree", dir / "disc.iso", {"-rockridge", "on", "-joliet", "on"});
    const int fd = open((dir / "disc.iso").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::uint64_t size = fs::file_size(dir / "disc.iso");
    ImageIndex index;
    EXPECT_EQ(ReadIsoTree(fd, size, index, 10), IsoTreeRead::TooMany); // the folder and 10 files
    EXPECT_EQ(ReadIsoTree(fd, size, index, 11), IsoTreeRead::Done);
    EXPECT_EQ(index.Size(), 12u);
    close(fd);
}

} // namespace
