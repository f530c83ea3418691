// Large folders of an image are left unread when it opens and read with the whole tree when
// first needed; the ids given out before stay, and damage found only then is told.
#include "disc/ImageDisc.h"
#include "image/ImageCache.h"
#include "image/IsoTree.h"
#include "startup/CheckDiscFiles.h"

#include "support/ImageFixture.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Files enough for a folder of more than DiscImage::kUnreadFolderBytes of records, whatever
// names the image carries.
constexpr int kLargeFiles = 1500;

void MakeTree(const TempDir& dir, const std::string& largeExtra = {}) {
    dir.write("tree/QV_Resources.ini", "[INIT]\r\nBook=B\r\n");
    dir.write("tree/Pictures/home.gif", "GIF89a");
    dir.write("tree/Large/Inner/deep.txt", "deep");
    dir.write("tree/Large/Inner/More/deeper.txt", "deeper");
    for (int i = 0; i < kLargeFiles; ++i)
        dir.write("tree/Large/file " + std::to_string(i) + ".txt", std::to_string(i));
    if (!largeExtra.empty())
        dir.write("tree/Large/" + largeExtra, "x");
    fs::create_symlink("Inner/deep.txt", dir / "tree/Large/link.txt");
}

// Two trees alike, folder by folder from the root, whatever their ids.
void ExpectSameTree(const ImageIndex& got, std::uint32_t g, const ImageIndex& want,
                    std::uint32_t w) {
    const ImageChildren gc = got.Children(g);
    const ImageChildren wc = want.Children(w);
    ASSERT_EQ(gc.count, wc.count) << want.PathOf(w);
    for (std::uint32_t i = 0; i < wc.count; ++i) {
        const std::uint32_t a = gc.first + i, b = wc.first + i;
        SCOPED_TRACE(want.PathOf(b));
        ExpectSameEntry(got, a, want, b);
        EXPECT_EQ(got.At(a).parent, g);
        if (want.At(b).kind == ImageEntryKind::Folder)
            ExpectSameTree(got, a, want, b);
    }
}

// The tree of the image read straight, folders of more than `deferAbove` bytes left unread.
IsoTreeRead ReadTree(const fs::path& iso, ImageIndex& index,
                     std::uint64_t deferAbove = UINT64_MAX) {
    const int fd = open(iso.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << iso;
    const IsoTreeRead read =
        ReadIsoTree(fd, fs::file_size(iso), index, DiscImage::kMaxEntries, deferAbove);
    close(fd);
    return read;
}

std::uint64_t Unread(const ImageIndex& part) {
    std::uint64_t n = 0;
    for (std::uint32_t id = 0; id < part.Size(); ++id)
        n += part.At(id).unread;
    return n;
}

// The first part read with large folders left out, then the whole tree laid out after it: the
// part's ids keep their entries, and the whole is the tree the library gives.
TEST(LargeFolders, TheWholeTreeKeepsTheIdsOfThePartReadFirst) {
    const std::vector<std::string> cases[] = {
        {"-rockridge", "on", "-joliet", "on"},
        {"-rockridge", "off", "-joliet", "on"},
        {"-rockridge", "off", "-joliet", "off"},
    };
    for (const auto& settings : cases) {
        SCOPED_TRACE(settings[1] + " " + settings[3]);
        TempDir dir;
        MakeTree(dir);
        MakeIso(dir / "tree", dir / "disc.iso", settings);
        ImageIndex part, whole;
        // Every folder of more than one block is left unread: Large, and Pictures stays.
        ASSERT_EQ(ReadTree(dir / "disc.iso", part, 2048), IsoTreeRead::Done);
        ASSERT_EQ(ReadTree(dir / "disc.iso", whole), IsoTreeRead::Done);
        std::string error;
        const auto library =
            DiscImage::Open(dir / "disc.iso", error, DiscImage::IsoIndexing::Library);
        ASSERT_TRUE(library) << error;
        EXPECT_GE(Unread(part), 1u);
        // What is not a part of that tree is refused.
        std::string why;
        EXPECT_FALSE(ImageIndex::Extend(ImageIndex::WithoutUnread(part), whole, &why));
        EXPECT_EQ(why, "a folder holds another number of entries");
        const ImageIndex* extended = &whole;
        ASSERT_TRUE(ImageIndex::Extend(part, whole));
        ASSERT_EQ(whole.Size(), library->Index().Size());
        for (std::uint32_t id = 0; id < part.Size(); ++id) {
            SCOPED_TRACE(part.PathOf(id));
            EXPECT_EQ(extended->Name(id), part.Name(id));
            EXPECT_EQ(extended->At(id).parent, part.At(id).parent);
            EXPECT_EQ(extended->At(id).kind, part.At(id).kind);
            EXPECT_FALSE(extended->At(id).unread);
            if (part.At(id).kind == ImageEntryKind::Folder && !part.At(id).unread) {
                EXPECT_EQ(extended->At(id).first, part.At(id).first);
                EXPECT_EQ(extended->At(id).count, part.At(id).count);
            }
        }
        ExpectSameTree(*extended, ImageIndex::kRoot, library->Index(), ImageIndex::kRoot);

        // The image as the launcher opens it: Large is left for later, and read when looked
        // into, from two threads at once.
        const auto opened = OpenImage(dir / "disc.iso");
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->Index().Partial());
        const ImageIndex& index = opened->Index();
        const auto large = index.Find("large");
        ASSERT_TRUE(large);
        EXPECT_TRUE(index.At(*large).unread);
        const auto picture = index.Find("pictures/home.gif");
        ASSERT_TRUE(picture);
        EXPECT_EQ(ImageFileBytes(*opened, *picture), "GIF89a");
        std::optional<std::uint32_t> deep[2];
        std::thread reader([&] { deep[0] = index.Find("large/inner/deep.txt"); });
        deep[1] = index.Find("LARGE/INNER/DEEP.TXT");
        reader.join();
        ASSERT_TRUE(deep[0]);
        EXPECT_EQ(deep[0], deep[1]);
        EXPECT_EQ(ImageFileBytes(*opened, *deep[0]), "deep");
        EXPECT_EQ(index.Find("pictures/home.gif"), picture);
        EXPECT_EQ(opened->TreeError(), "");
        ExpectSameTree(opened->Index(), ImageIndex::kRoot, library->Index(), ImageIndex::kRoot);
        EXPECT_EQ(opened->Index().Size(), library->Index().Size());
    }
}

// Where the record of a name lies in the image: the start of the directory record whose bytes
// hold it (the first such record).
std::size_t RecordHolding(const std::string& b, const std::string& name) {
    const std::size_t at = b.find(name, 0x8800);
    EXPECT_NE(at, std::string::npos) << name;
    if (at == std::string::npos)
        return 0;
    std::size_t p = at / 2048 * 2048;
    while (p + static_cast<unsigned char>(b[p]) <= at && b[p] != 0)
        p += static_cast<unsigned char>(b[p]);
    return p;
}

// A large folder is read only when first needed, so damage in it is found then: the image
// opens, the rest of the disc reads as ever, and listing that folder tells what is wrong. A
// layout the direct reader leaves to the library there (a name the library composes) is read
// by the library, as at the opening.
TEST(LargeFolders, WhatIsFoundWhenALargeFolderIsFirstRead) {
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::string extra; // one more file in Large
        bool damage;       // a record of Large made too short
        const char* says;  // in the listing's error; nullptr: it lists
    };
    const Case cases[] = {
        {"damaged record", {"-rockridge", "on", "-joliet", "on"}, "", true, "is damaged"},
        {"name the library composes",
         {"-rockridge", "off", "-joliet", "on"},
         "U\xcc\x88"
         "bung.txt",
         false,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        MakeTree(dir, c.extra);
        MakeIso(dir / "tree", dir / "disc.iso", c.settings);
        if (c.damage) {
            std::string b = ReadFileBytes(dir / "disc.iso");
            b[RecordHolding(b, "file 700.txt")] = 20; // shorter than any record can be
            dir.write("disc.iso", b);
        }
        const std::shared_ptr<const DiscImage> opened = OpenImage(dir / "disc.iso");
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened->Index().Partial());
        const ImageDisc disc(opened, ResourceCache{dir / "cache"});
        FolderEntries entries;
        std::string error;
        EXPECT_TRUE(disc.ListAll("Pictures", entries, error)) << error;
        const bool listed = disc.ListAll("Large", entries, error);
        if (c.says) {
            EXPECT_FALSE(listed);
            EXPECT_NE(error.find("The disc image \"" + (dir / "disc.iso").native() +
                                 "\" cannot be used: "),
                      std::string::npos)
                << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(opened->TreeError(), error);
            // The part read at the opening still serves.
            EXPECT_TRUE(disc.ListAll("Pictures", entries, error)) << error;
            EXPECT_EQ(disc.Read("Pictures/home.gif", 100, error), "GIF89a");
            // A folder extracted with its sub-folders, the damaged one among them, is refused
            // with the same words, also when it is the first look below the folder: it is never
            // handed over with that folder empty.
            const std::shared_ptr<const DiscImage> fresh = OpenImage(dir / "disc.iso");
            ASSERT_TRUE(fresh);
            std::string extractError;
            EXPECT_FALSE(ExtractFolder(*fresh, ImageIndex::kRoot, true,
                                       ResourceCache{dir / "cache2"}, extractError));
            EXPECT_EQ(extractError, fresh->TreeError());
            // A check of the disc tells it as an error, with the folder.
            const std::shared_ptr<const DiscImage> checked = OpenImage(dir / "disc.iso");
            ASSERT_TRUE(checked);
            Findings findings;
            CheckImageDiscFiles(*checked, "", findings);
            bool told = false;
            for (const Finding& f : findings.List())
                told |= f.severity == Severity::Error && f.text == checked->TreeError();
            EXPECT_TRUE(told);
            continue;
        }
        EXPECT_TRUE(listed) << error;
        EXPECT_EQ(opened->TreeError(), "");
        std::string libraryError;
        const auto library =
            DiscImage::Open(dir / "disc.iso", libraryError, DiscImage::IsoIndexing::Library);
        ASSERT_TRUE(library) << libraryError;
        ExpectSameTree(opened->Index(), ImageIndex::kRoot, library->Index(), ImageIndex::kRoot);
        EXPECT_TRUE(opened->Index().Find("Large/\xc3\x9c"
                                         "bung.txt"));
    }
}

} // namespace
