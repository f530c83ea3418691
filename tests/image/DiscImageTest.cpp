/*
 * Builds small ISO images from folder trees and checks that the disc image reader finds their
 * entries and gives back the right bytes or a clear error. The usual path is to write files below
 * "tree", turn them into an image with MakeIso, open it, look a path up in the index to get an id,
 * and read the data by that id. The damage tests go one step further: they change bytes of the
 * finished image and open it again. Each test works in a temporary folder of its own, so nothing
 * is shared between them but the option lists.
 */
#include "support/ImageFixture.h"

#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

// These lists choose which name records an image carries besides the plain ISO 9660 ones. With
// both extensions off only the upper-case short names remain, which is why "readme.txt" is
// expected back as "README.TXT" below.
const std::vector<std::string> kRockRidge = {"-rockridge", "on", "-joliet", "on"};
const std::vector<std::string> kJolietOnly = {"-rockridge", "off", "-joliet", "on"};
const std::vector<std::string> kPlainNames = {"-rockridge", "off", "-joliet", "off"};

// Names: each kind of image keeps the names a mounted disc shows, and a lookup finds each
// component exactly or without regard to letter case.
TEST(DiscImageNames, ShowsTheNamesOfEachKindOfImage) {
    struct Lookup {
        std::string query;
        std::string path; // exact path in the image
        std::string bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::string> settings;
        std::vector<std::pair<std::string, std::string>> files;
        std::vector<Lookup> lookups;
    };
    // 5 + 190 + 4 = 199 characters, more than a Joliet name can hold, so the whole name can come
    // only from the Rock Ridge records.
    const std::string longName = "Long " + std::string(190, 'n') + ".txt";
    // The byte E9 followed by a space is not valid UTF-8, so that name must pass through as raw
    // bytes; its upper-case query changes only the ASCII letters around it. Queries mix both kinds
    // of slash, and "A/./B/../top.txt" goes into B and out again to give "A/top.txt".
    const Case cases[] = {
        {"Joliet names with spaces",
         kJolietOnly,
         {{"Chapter 1/Lesson Notes 1.pdf", "L1"}, {"Übungen/Lösung 2.txt", "U2"}},
         {{"Chapter 1\\Lesson Notes 1.pdf", "Chapter 1/Lesson Notes 1.pdf", "L1"},
          {"chapter 1\\lesson notes 1.PDF", "Chapter 1/Lesson Notes 1.pdf", "L1"},
          {"übungen/LÖSUNG 2.txt", "Übungen/Lösung 2.txt", "U2"}}},
        {"Rock Ridge long and non-UTF-8 names win over Joliet",
         kRockRidge,
         {{longName, "long"}, {"caf\xE9 menu.txt", "cafe"}},
         {{longName, longName, "long"},
          {"caf\xE9 menu.txt", "caf\xE9 menu.txt", "cafe"},
          {"CAF\xE9 MENU.TXT", "caf\xE9 menu.txt", "cafe"}}},
        {"8.3 names found without regard to case",
         kPlainNames,
         {{"readme.txt", "r"}, {"Notes/chap1.pdf", "c"}},
         {{"readme.txt", "README.TXT", "r"}, {"notes\\Chap1.pdf", "NOTES/CHAP1.PDF", "c"}}},
        {"a folder three levels deep",
         kRockRidge,
         {{"A/B/C/deep.txt", "deep"}, {"A/top.txt", "top"}},
         {{"a\\b\\c\\DEEP.txt", "A/B/C/deep.txt", "deep"},
          {"A/./B/../top.txt", "A/top.txt", "top"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        for (const auto& [path, bytes] : c.files)
            dir.write(std::filesystem::path("tree") / path, bytes);
        MakeIso(dir / "tree", dir / "disc.iso", c.settings);
        const auto image = OpenImage(dir / "disc.iso");
        ASSERT_TRUE(image);
        for (const Lookup& l : c.lookups) {
            SCOPED_TRACE(l.query);
            const auto id = image->Index().Find(l.query);
            ASSERT_TRUE(id);
            // PathOf gives the spelling stored in the image, so this shows that the lookup reached
            // the right entry and did not merely echo the query.
            EXPECT_EQ(image->Index().PathOf(*id), l.path);
            EXPECT_EQ(ImageFileBytes(*image, *id), l.bytes);
        }
        EXPECT_FALSE(image->Index().Find("no such file.txt"));
    }
}

// An image may be opened before the toolkit sets the process's locale (start-up looks for the
// disc while the toolkit starts): Joliet names come out as UTF-8 in the "C" locale too.
TEST(DiscImageNames, JolietNamesDoNotDependOnTheProcessLocale) {
    TempDir dir;
    // The literal is split because a hex escape takes in all the hex digits that follow it:
    // without the split, the "b" of "bungen" would become part of \x9c.
    dir.write("tree/\xc3\x9c"
              "bungen/L\xc3\xb6sung.txt",
              "U");
    MakeIso(dir / "tree", dir / "disc.iso", kJolietOnly);
    // Copied into a string because a later setlocale call may overwrite the storage the returned
    // pointer leads to.
    const std::string before = setlocale(LC_ALL, nullptr);
    setlocale(LC_ALL, "C");
    std::string error;
    std::unique_ptr<DiscImage> image;
    // A new thread starts out with the process's locale, here "C". The join comes before image and
    // error are looked at.
    std::thread([&] { image = DiscImage::Open(dir / "disc.iso", error); }).join();
    std::string bytes;
    if (image)
        if (const auto id = image->Index().Find("\xc3\x9c"
                                                "bungen/L\xc3\xb6sung.txt"))
            bytes = ImageFileBytes(*image, *id);
    // The locale belongs to the whole process, so it is put back before the first ASSERT: a
    // failing ASSERT returns at once and would leave the tests that follow in the "C" locale. For
    // the same reason the lookup above is guarded by plain ifs.
    setlocale(LC_ALL, before.c_str());
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(bytes, "U");
}

// The sample disc as an image lists the same folders and files with the same bytes as the
// sample disc folder.
TEST(DiscImageNames, SampleDiscReadsAsTheFolder) {
    TempDir dir;
    MakeIso(SampleDiscFolder(), dir / "sample.iso", kRockRidge);
    const auto image = OpenImage(dir / "sample.iso");
    ASSERT_TRUE(image);
    // Folders still to be compared, each as its path on disk paired with its id in the image. The
    // last one added is taken first, and subfolders are added as they are met, so the whole tree
    // is walked without recursion.
    std::vector<std::pair<std::filesystem::path, std::uint32_t>> folders = {
        {SampleDiscFolder(), ImageIndex::kRoot}};
    int files = 0;
    while (!folders.empty()) {
        // The pair is copied, not referenced, since pop_back destroys the element and the pushes
        // below may move the vector's storage.
        const auto [folder, id] = folders.back();
        folders.pop_back();
        SCOPED_TRACE(folder.native());
        const auto listing = FolderListing(folder);
        ASSERT_EQ(ImageListing(*image, id), listing);
        for (const auto& [name, kind] : listing) {
            const auto child = image->Index().Child(id, name);
            ASSERT_TRUE(child);
            if (kind == 'd') {
                folders.push_back({folder / name, *child});
            } else {
                EXPECT_EQ(ImageFileBytes(*image, *child), ReadFileBytes(folder / name)) << name;
                ++files;
            }
        }
    }
    // Two empty trees would also compare equal; this makes sure that a real number of files was
    // read.
    EXPECT_GT(files, 20);
}

// A UDF bridge disc: its ISO 9660 part is read.
TEST(DiscImageNames, ReadsTheIsoPartOfAUdfBridgeDisc) {
    TempDir dir;
    dir.write("tree/Chapter 1/Lesson Notes.pdf", "notes");
    const auto iso = dir / "bridge.iso";
    ASSERT_TRUE(RunProgram({"genisoimage", "-quiet", "-udf", "-R", "-J", "-o", iso.native(),
                            (dir / "tree").native()}));
    // The system area fills the first 16 sectors of 2048 bytes, so the descriptors start at
    // 0x8000; the 0x4000 bytes searched are sectors 16 to 23. Without the UDF mark there, the test
    // would only be reading an ordinary ISO image.
    ASSERT_NE(ReadFileBytes(iso).substr(0x8000, 0x4000).find("NSR02"), std::string::npos)
        << "no UDF descriptor";
    const auto image = OpenImage(iso);
    ASSERT_TRUE(image);
    const auto id = image->Index().Find("chapter 1\\lesson notes.PDF");
    ASSERT_TRUE(id);
    EXPECT_EQ(image->Index().PathOf(*id), "Chapter 1/Lesson Notes.pdf");
    EXPECT_EQ(ImageFileBytes(*image, *id), "notes");
}

// Links lead only to entries inside the image.
TEST(DiscImageNames, LinksStayInsideTheImage) {
    TempDir dir;
    dir.write("tree/docs/real.txt", "real");
    // The targets are relative to "docs". "../docs/real.txt" climbs to the root and comes back,
    // while "../../x" climbs above the root and so leads nowhere. The links need not have a target
    // when they are created.
    const std::pair<const char*, const char*> links[] = {
        {"alias.txt", "real.txt"},  {"up.txt", "../docs/real.txt"}, {"out.txt", "../../x"},
        {"abs.txt", "/etc/passwd"}, {"loop.txt", "loop.txt"},       {"here", "."},
        {"folder", "../docs"}};
    for (const auto& [name, target] : links)
        std::filesystem::create_symlink(target, dir / "tree/docs" / name);
    MakeIso(dir / "tree", dir / "links.iso", kRockRidge);
    const auto image = OpenImage(dir / "links.iso");
    ASSERT_TRUE(image);
    const ImageIndex& index = image->Index();
    const auto real = index.Find("docs/real.txt");
    const auto docs = index.Find("docs");
    ASSERT_TRUE(real && docs);
    const struct {
        const char* path;
        std::optional<std::uint32_t> leadsTo;
    } cases[] = {{"docs/alias.txt", real}, {"docs/up.txt", real}, {"docs/out.txt", {}},
                 {"docs/abs.txt", {}},     {"docs/loop.txt", {}}, {"docs/here", docs},
                 {"docs/folder", docs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Find stops at the link itself when it is the last component, so its kind is Link;
        // following it is left to Resolve, which gives nothing for a link that leaves the image or
        // leads to itself.
        const auto link = index.Find(c.path);
        ASSERT_TRUE(link);
        EXPECT_EQ(index.At(*link).kind, ImageEntryKind::Link);
        EXPECT_EQ(index.Resolve(*link), c.leadsTo);
    }
    // Links in the middle of a path are followed: "Folder" leads to docs, "here" leads to docs
    // again, and "Real.TXT" is then found there without regard to case.
    EXPECT_EQ(index.Find("DOCS/Folder/here/Real.TXT"), real);
    // A listing shows a link as the kind of entry it leads to, and leaves out "out.txt", "abs.txt"
    // and "loop.txt", which lead nowhere.
    EXPECT_EQ(ImageListing(*image, *docs), (std::map<std::string, char>{{"alias.txt", 'f'},
                                                                        {"folder", 'd'},
                                                                        {"here", 'd'},
                                                                        {"real.txt", 'f'},
                                                                        {"up.txt", 'f'}}));
}

// Compressed (zisofs) files read through the image reader, with their expanded bytes.
TEST(DiscImageData, CompressedFilesReadExpanded) {
    TempDir dir;
    std::string text;
    // This makes 157930 bytes, which take five blocks of 32 KiB, so reading has to cross block
    // borders.
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i % 97) + "\n";
    dir.write("tree/notes.txt", text);
    dir.write("tree/small.txt", "small");
    MakeIso(dir / "tree", dir / "z.iso", kRockRidge,
            {"-zisofs", "level=9:block_size=32k", "-set_filter_r", "--zisofs", "/", "--"});
    const auto image = OpenImage(dir / "z.iso");
    ASSERT_TRUE(image);
    const auto notes = image->Index().Find("notes.txt");
    ASSERT_TRUE(notes);
    // Taken straight from the image file, past the reader: the zisofs mark proves the data is
    // stored compressed. Otherwise the checks below would pass on a plain file too.
    const std::string raw =
        ReadFileBytes(dir / "z.iso").substr(image->Index().At(*notes).dataOffset, 4);
    ASSERT_EQ(raw, "\x37\xE4\x53\x96") << "not compressed";
    EXPECT_EQ(image->Index().At(*notes).size, text.size());
    EXPECT_EQ(ImageFileBytes(*image, *notes), text);
}

// Blocks of zeros have no data in zisofs: at the end of a file (which the image reader drops),
// in its middle and for the whole file, they come out as zeros and the file comes out whole.
TEST(DiscImageData, CompressedFilesWithBlocksOfZerosComeOutWhole) {
    TempDir dir;
    const std::string head(40000, 'a');
    const std::string zeros(std::size_t{1} << 20, '\0');
    // With blocks of 32768 bytes, the 40000 bytes of head fill block 0 and 7232 bytes of block 1.
    // In "tail.bin" blocks 2 to 33 are therefore all zeros; in "middle.bin" the "b" falls into
    // block 33, leaving 2 to 32 as zeros. "odd.bin" ends in a partial block of 12345 zeros.
    const std::pair<const char*, std::string> files[] = {
        {"tail.bin", head + zeros},
        {"middle.bin", head + zeros + "b"},
        {"zeros.bin", zeros},
        {"odd.bin", zeros + std::string(12345, '\0')},
    };
    for (const auto& [name, bytes] : files)
        dir.write(std::string("tree/") + name, bytes);
    MakeIso(dir / "tree", dir / "z.iso", kRockRidge,
            {"-zisofs", "level=9:block_size=32k", "-set_filter_r", "--zisofs", "/", "--"});
    const auto image = OpenImage(dir / "z.iso");
    ASSERT_TRUE(image);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const auto id = image->Index().Find(name);
        ASSERT_TRUE(id);
        EXPECT_EQ(image->Index().At(*id).size, bytes.size());
        const std::string got = ImageFileBytes(*image, *id);
        EXPECT_EQ(got.size(), bytes.size());
        // Compared as a bool so that a failure does not print a megabyte of bytes.
        EXPECT_TRUE(got == bytes);
    }
}

// Damaged compressed data is an error, never a short or wrong file.
TEST(DiscImageData, DamagedCompressedDataIsAnError) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + std::to_string(i) + "\n";
    dir.write("tree/notes.txt", text);
    MakeIso(dir / "tree", dir / "z.iso", kRockRidge,
            {"-zisofs", "level=9:block_size=32k", "-set_filter_r", "--zisofs", "/", "--"});
    std::string iso = ReadFileBytes(dir / "z.iso");
    auto image = OpenImage(dir / "z.iso");
    ASSERT_TRUE(image);
    const auto id = image->Index().Find("notes.txt");
    ASSERT_TRUE(id);
    const std::uint64_t at = image->Index().At(*id).dataOffset;
    // The image is closed before its file is rewritten. The id and the offset are kept, which
    // works because only file data changes and the directory records stay as they were.
    image.reset();
    // The first block's compressed bytes overwritten.
    const std::uint32_t first =
        static_cast<unsigned char>(iso[at + 16]) | static_cast<unsigned char>(iso[at + 17]) << 8;
    // A zisofs file has a 16-byte header, then 4-byte little-endian block pointers. The text of
    // 208890 bytes has 7 blocks and so 8 pointers, which puts the first block at 16 + 32 = 48. The
    // extra 2 steps over the zlib header, so the damage lies in the compressed stream itself.
    for (std::size_t i = 0; i < 64; ++i)
        iso[at + first + 2 + i] = '\x55';
    dir.write("z.iso", iso);
    image = OpenImage(dir / "z.iso");
    // Opening still succeeds, since the damage shows only when the file is read. Pieces expanded
    // before that point may already have reached the callback, so a caller must go by the result
    // of ReadFile.
    ASSERT_TRUE(image);
    std::string bytes, error;
    EXPECT_FALSE(image->ReadFile(
        *id,
        [&](const char* data, std::size_t size) {
            bytes.append(data, size);
            return true;
        },
        error));
    EXPECT_FALSE(error.empty());
    EXPECT_LT(bytes.size(), text.size());
}

// The decision rests on the content, not the extension. "notes.iso" has 0x9000 bytes, so it
// reaches past 0x8000, where the descriptors would start, but holds only "x" there.
TEST(DiscImageData, FindsTheSignatureWhateverTheName) {
    TempDir dir;
    dir.write("tree/a.txt", "a");
    MakeIso(dir / "tree", dir / "course.dat", kRockRidge);
    dir.write("notes.iso", std::string(0x9000, 'x'));
    const struct {
        const char* name;
        bool image;
    } cases[] = {{"course.dat", true}, {"notes.iso", false}, {"tree", false}, {"missing", false}};
    for (const auto& c : cases)
        EXPECT_EQ(HasIsoSignature(dir / c.name), c.image) << c.name;
}

// Bad images: one sentence naming the image and what is wrong.
class BadImages : public ::testing::Test {
protected:
    // A plain image whose last file, BIG.BIN, is large enough to be cut.
    std::filesystem::path GoodImage() {
        dir.write("tree/small.txt", "small");
        dir.write("tree/big.bin", std::string(200 * 1024, 'b'));
        MakeIso(dir / "tree", dir / "disc.iso", kPlainNames);
        return dir / "disc.iso";
    }
    static std::string Bytes(const std::filesystem::path& p) { return ReadFileBytes(p); }
    static void Write(const std::filesystem::path& p, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the image is opened.
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::uint32_t Le32(const std::string& b, std::size_t at) {
        // Each byte goes through unsigned char so that values from 0x80 up are not sign-extended,
        // and the top byte is widened to 32 unsigned bits because shifting it as an int could run
        // into the sign bit.
        return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
               static_cast<unsigned char>(b[at + 2]) << 16 |
               std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24;
    }
    // Offset of the root folder's record of `name` ("BIG.BIN;1").
    static std::size_t RecordOf(const std::string& b, const std::string& name) {
        // The primary volume descriptor at 0x8000 holds the root folder's record at offset 156,
        // and a record keeps its first block at offset 2. Each record starts with its own length,
        // which is the step to the next one, and has its name at offset 33. A zero length ends the
        // walk, so this suits a root folder whose records fit in one sector.
        const std::size_t root = std::size_t{Le32(b, 0x8000 + 156 + 2)} * 2048;
        for (std::size_t p = root; b[p] != 0; p += static_cast<unsigned char>(b[p]))
            if (b.compare(p + 33, name.size(), name) == 0)
                return p;
        ADD_FAILURE() << name << " not found";
        return root;
    }
    TempDir dir;
};

// Each case spoils a good image in one way, and opening it must fail with a sentence that contains
// the text in `says`.
TEST_F(BadImages, EachGivesOneClearError) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        const char* says;
    };
    // Cutting at 19 sectors keeps sectors 0 to 18, so the volume descriptor in sector 16 survives
    // and the image is still recognized.
    const Case cases[] = {
        {"not an image", [](const auto& p) { Write(p, "just some text\n"); },
         "is not an ISO 9660 or UDF disc image"},
        {"truncated in its folders",
         [](const auto& p) { std::filesystem::resize_file(p, 19 * 2048); }, "is damaged"},
        {"truncated in a file's data",
         [](const auto& p) {
             const std::string b = Bytes(p);
             // The cut falls 100 KiB into the 200 KiB of BIG.BIN, so the folders stay whole and
             // the error can name the file.
             const std::size_t data = std::size_t{Le32(b, RecordOf(b, "BIG.BIN;1") + 2)} * 2048;
             std::filesystem::resize_file(p, data + 100 * 1024);
         },
         "the data of \"BIG.BIN\" lies past the end of the image"},
        {"damaged directory record",
         [](const auto& p) {
             std::string b = Bytes(p);
             b[RecordOf(b, "BIG.BIN;1")] = 20; // shorter than any record can be
             Write(p, b);
         },
         "is damaged"},
        {"an entry whose data lies past the end of the volume",
         [](const auto& p) {
             std::string b = Bytes(p);
             const std::size_t r = RecordOf(b, "BIG.BIN;1");
             // The size is stored twice, little-endian at offset 10 and big-endian at 14. Both are
             // set to 0x70000000, about 1.9 GB, so that the two agree and only the value is wrong.
             const char le[4] = {'\0', '\0', '\0', '\x70'};
             const char be[4] = {'\x70', '\0', '\0', '\0'};
             b.replace(r + 10, 4, le, 4);
             b.replace(r + 14, 4, be, 4);
             Write(p, b);
         },
         "is damaged"},
        {"a folder that is its own ancestor",
         [](const auto& p) {
             std::string b = Bytes(p);
             const std::size_t r = RecordOf(b, "BIG.BIN;1");
             b.replace(r + 2, 8, b, 0x8000 + 156 + 2, 8); // the root folder's blocks
             b.replace(r + 10, 8, b, 0x8000 + 156 + 10, 8);
             b[r + 25] = 0x02; // a folder
             Write(p, b);
         },
         "is damaged"},
        {"a folder that claims 4 GiB of records",
         [](const auto& p) {
             std::string b = Bytes(p);
             const std::size_t r = RecordOf(b, "BIG.BIN;1");
             // All eight bytes become FF, which reads as 0xFFFFFFFF in both byte orders. The flag
             // set next turns the file into a folder.
             b.replace(r + 10, 8, 8, '\xFF');
             b[r + 25] = 0x02;
             Write(p, b);
         },
         "is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, because the previous one left its damage in the same file.
        const auto iso = GoodImage();
        c.spoil(iso);
        std::string error;
        EXPECT_FALSE(DiscImage::Open(iso, error));
        EXPECT_NE(error.find("The disc image \"" + iso.native() + "\" cannot be used: "),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << error;
    }
}

} // namespace

// What the path names decides before anything is opened for reading: a folder, a FIFO (which
// would wait for a writer) or a device is no file; an image reached through a link opens.
TEST(DiscImageOpen, TellsWhatThePathNamesWithoutOpeningIt) {
    TempDir dir;
    dir.write("tree/a.txt", "a");
    MakeIso(dir / "tree", dir / "disc.iso", kRockRidge);
    std::filesystem::create_symlink(dir / "disc.iso", dir / "link.iso");
    ASSERT_EQ(mkfifo((dir / "pipe.iso").c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        std::string says; // empty: it opens
        // Tells whether opening must also report, through its last argument, that the path names
        // no image; a missing file counts as that too.
        bool notAnImage;
    } cases[] = {
        {dir / "link.iso", "", false},
        {dir / "tree", "it is not a file", true},
        {dir / "pipe.iso", "it is not a file", true},
        {"/dev/null", "it is not a file", true},
        {dir / "missing.iso", "No such file or directory", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.native());
        std::string error;
        bool notAnImage = false;
        const auto image =
            DiscImage::Open(c.path, error, DiscImage::IsoIndexing::Direct, &notAnImage);
        EXPECT_EQ(notAnImage, c.notAnImage);
        if (c.says.empty()) {
            ASSERT_TRUE(image) << error;
            EXPECT_TRUE(image->Index().FindExact("a.txt"));
            continue;
        }
        EXPECT_FALSE(image);
        // The whole sentence is compared here, so a change to its wording or its final full stop
        // fails the test.
        EXPECT_EQ(error,
                  "The disc image \"" + c.path.native() + "\" cannot be used: " + c.says + ".");
    }
}
