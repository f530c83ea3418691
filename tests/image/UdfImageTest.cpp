// UDF images: DVD images whose long names live only in UDF, and images that are UDF alone.
#include "support/ImageFixture.h"

#include "disc/ImageDisc.h"
#include "image/ImageCopySource.h"
#include "image/UdfReader.h"
#include "startup/CheckDiscFiles.h"
#include "support/NameListNames.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct Kind {
    const char* what;
    bool pure;
};
const Kind kKinds[] = {{"UDF beside 8.3 ISO 9660 names", false}, {"UDF alone", true}};

// Every folder and file of the sample disc, with the same bytes and times.
TEST(UdfImages, SampleDiscReadsAsTheFolder) {
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        MakeUdf(SampleDiscFolder(), dir / "sample.img", k.pure);
        const auto image = OpenImage(dir / "sample.img");
        ASSERT_TRUE(image);
        std::vector<std::pair<fs::path, std::uint32_t>> folders = {
            {SampleDiscFolder(), ImageIndex::kRoot}};
        int files = 0;
        while (!folders.empty()) {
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
                    continue;
                }
                EXPECT_EQ(ImageFileBytes(*image, *child), ReadFileBytes(folder / name)) << name;
                struct stat st {};
                ASSERT_EQ(stat((folder / name).c_str(), &st), 0);
                EXPECT_EQ(image->Index().At(*child).mtime, st.st_mtim.tv_sec) << name;
                ++files;
            }
        }
        EXPECT_GT(files, 20);
        // Lookups ignore letter case, as on a folder.
        const auto errata = image->Index().Find("MANUAL\\errata.TXT");
        ASSERT_TRUE(errata);
        EXPECT_EQ(image->Index().PathOf(*errata), "Manual/Errata.txt");
    }
}

std::string Bytes(const fs::path& p) {
    return ReadFileBytes(p);
}
void Write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}
std::uint32_t Le32(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8 |
           static_cast<unsigned char>(b[at + 2]) << 16 |
           std::uint32_t{static_cast<unsigned char>(b[at + 3])} << 24;
}
// Makes the checksum of the descriptor tag at `at` right again after a change.
void Resum(std::string& b, std::size_t at) {
    unsigned sum = 0;
    for (int i = 0; i < 16; ++i)
        if (i != 4)
            sum += static_cast<unsigned char>(b[at + i]);
    b[at + 4] = static_cast<char>(sum & 0xFF);
}
// Offset of the file identifier descriptor of `name` in a UDF image made by genisoimage.
std::size_t IdentifierOf(const std::string& b, const std::string& name) {
    const std::string cs0 = "\x08" + name;
    for (std::size_t p = 16 * 2048; p + 38 + cs0.size() <= b.size(); p += 4) {
        if (b[p] != 1 || b[p + 1] != 1 || static_cast<unsigned char>(b[p + 19]) != cs0.size())
            continue;
        const std::size_t iu =
            static_cast<unsigned char>(b[p + 36]) | static_cast<unsigned char>(b[p + 37]) << 8;
        if (b.compare(p + 38 + iu, cs0.size(), cs0) == 0)
            return p;
    }
    ADD_FAILURE() << name << " has no file identifier";
    return 0;
}
// Offset of the file entry whose own location (in its partition) is `icb`.
std::size_t FileEntryAt(const std::string& b, std::uint32_t icb) {
    for (std::size_t p = 16 * 2048; p + 2048 <= b.size(); p += 2048)
        if ((b[p] == 5 || b[p] == 10) && b[p + 1] == 1 && Le32(b, p + 12) == icb)
            return p; // tag 261 or 266
    ADD_FAILURE() << "no file entry at " << icb;
    return 0;
}

// UDF's hidden flag hides a file or folder as a name starting with '.' does on a folder.
TEST(UdfImages, TheHiddenFlagHides) {
    TempDir dir;
    dir.write("tree/Notes/shown.txt", "shown");
    dir.write("tree/Notes/secret.txt", "secret");
    dir.write("tree/Notes/Private/answers.txt", "answers");
    MakeUdf(dir / "tree", dir / "disc.img", true);
    std::string b = Bytes(dir / "disc.img");
    for (const char* name : {"secret.txt", "Private"}) {
        const std::size_t fid = IdentifierOf(b, name);
        b[fid + 18] = static_cast<char>(b[fid + 18] | 1);
        Resum(b, fid);
    }
    Write(dir / "disc.img", b);
    const ImageDisc disc(std::shared_ptr<const DiscImage>(OpenImage(dir / "disc.img")),
                         ResourceCache{dir / "cache"});
    FolderEntries entries;
    std::string error;
    ASSERT_TRUE(disc.ListAll("Notes", entries, error)) << error;
    EXPECT_EQ(Names(entries.files), std::vector<std::string>{"shown.txt"});
    EXPECT_TRUE(entries.folders.empty());
    EXPECT_TRUE(disc.Exists("Notes/shown.txt"));
    EXPECT_FALSE(disc.Exists("Notes/secret.txt"));
    EXPECT_FALSE(disc.Exists("Notes/Private"));
}

// An image with UDF and ISO 9660 names takes the richer ones; a pure UDF image is known by its
// signature whatever its name.
TEST(UdfImages, TakesTheRicherNamesAndKnowsTheSignature) {
    TempDir dir;
    dir.write("tree/Chapter 1/Lesson Notes.pdf", "notes");
    MakeUdf(dir / "tree", dir / "dvd.img", false);
    MakeUdf(dir / "tree", dir / "course.dat", true);
    ASSERT_TRUE(RunProgram({"genisoimage", "-quiet", "-udf", "-J", "-o",
                            (dir / "joliet.img").native(), (dir / "tree").native()}));
    MakeIso(dir / "tree", dir / "plain.iso", {"-rockridge", "off", "-joliet", "off"});
    const struct {
        const char* file;
        bool udfSignature;
        const char* path; // of the notes in the index, for the images with UDF
    } cases[] = {{"dvd.img", true, "Chapter 1/Lesson Notes.pdf"},
                 {"course.dat", true, "Chapter 1/Lesson Notes.pdf"},
                 {"joliet.img", true, "Chapter 1/Lesson Notes.pdf"},
                 {"plain.iso", false, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(HasUdfSignature(dir / c.file), c.udfSignature);
        if (!c.path)
            continue;
        const auto image = OpenImage(dir / c.file);
        ASSERT_TRUE(image);
        const auto id = image->Index().Find(c.path);
        ASSERT_TRUE(id);
        EXPECT_EQ(image->Index().PathOf(*id), c.path);
        EXPECT_EQ(ImageFileBytes(*image, *id), "notes");
    }
    EXPECT_FALSE(HasUdfSignature(dir / "tree"));
    EXPECT_FALSE(HasUdfSignature(dir / "missing"));
}

// Empty UDF file systems of the revisions that mkudffs writes into a file for a random-access
// medium open as images (it writes 2.50 and later only with a virtual allocation table, which
// pressed DVD and BD images do not have).
TEST(UdfImages, OpensEveryRevision) {
    const struct {
        const char* media;
        const char* revision;
    } cases[] = {{"hd", "1.02"}, {"hd", "1.50"}, {"hd", "2.01"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        TempDir dir;
        const fs::path img = dir / "empty.udf";
        Write(img, "");
        fs::resize_file(img, 8 << 20);
        ASSERT_TRUE(
            RunProgram({"mkudffs", std::string("--media-type=") + c.media, "--blocksize=2048",
                        std::string("--udfrev=") + c.revision, img.native()}));
        EXPECT_TRUE(HasUdfSignature(img));
        const auto image = OpenImage(img);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Index().Size(), 1u);
    }
}

// Bad UDF images: the same one sentence naming the image as bad ISO 9660 images get.
TEST(UdfImages, BadImagesGiveOneClearError) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"truncated before its anchor", [](std::string& b) { b.resize(40 * 2048); }, "is damaged"},
        {"truncated in a file's data",
         [](std::string& b) { b.resize(b.find(std::string(4096, 'b')) + 100 * 1024); },
         "lies past the end"},
        {"a damaged file entry",
         [](std::string& b) {
             b[FileEntryAt(b, Le32(b, IdentifierOf(b, "big.bin") + 24)) + 4] ^= 0x5A;
         },
         "\"Data/big.bin\""},
        {"a damaged file identifier",
         [](std::string& b) { b[IdentifierOf(b, "big.bin") + 4] ^= 0x5A; },
         "the folder \"Data\" cannot be read"},
        {"a folder that holds its own parent",
         [](std::string& b) {
             const std::size_t inner = IdentifierOf(b, "Inner");
             const std::size_t data = IdentifierOf(b, "Data");
             b.replace(inner + 20, 16, b, data + 20, 16);
             Resum(b, inner);
         },
         "form a loop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("tree/small.txt", "small");
        dir.write("tree/Data/Inner/deep.txt", "deep");
        dir.write("tree/Data/big.bin", std::string(200 * 1024, 'b'));
        for (const bool pure : {true, false}) {
            SCOPED_TRACE(pure ? "UDF alone" : "UDF beside ISO 9660");
            const fs::path img = dir / "Course Disc.img";
            MakeUdf(dir / "tree", img, pure);
            std::string b = Bytes(img);
            c.spoil(b);
            Write(img, b);
            std::string error;
            EXPECT_FALSE(DiscImage::Open(img, error));
            EXPECT_EQ(error.rfind("The disc image \"" + img.native() + "\" cannot be used: ", 0),
                      0u)
                << error;
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        }
    }
}

void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>(v >> (8 * i));
}

// A file whose data the image does not hold is a damaged file, never zeros: opening it, saving
// it and --check all say so in the sentence for damaged data, and the rest of the image reads.
TEST(UdfImages, DataTheImageDoesNotHoldIsADamagedFile) {
    struct Case {
        const char* what;
        // Changes the file entry at `fe` (whose allocation descriptors start at `ads`).
        std::function<void(std::string&, std::size_t fe, std::size_t ads)> spoil;
    };
    const Case cases[] = {
        {"extents shorter than its size",
         [](std::string& b, std::size_t fe, std::size_t) {
             Put32(b, fe + 56, 0); // information length: 1 GiB
             Put32(b, fe + 60, 0);
             b[fe + 59] = 0x40;
         }},
        {"an extent past the image's data",
         [](std::string& b, std::size_t fe, std::size_t ads) {
             // The one extent split in two, the second one far past the end of the image.
             const bool extended = b[fe] == 10;
             const std::uint32_t length = Le32(b, ads) & 0x3FFFFFFF;
             Put32(b, ads, 2048);
             Put32(b, ads + 8, length - 2048);
             Put32(b, ads + 12, 0x3FFFFFF0);
             Put32(b, fe + (extended ? 212 : 172), 16);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("tree/small.txt", "small");
        dir.write("tree/Data/big.bin", std::string(200 * 1024, 'b'));
        for (const bool pure : {true, false}) {
            SCOPED_TRACE(pure ? "UDF alone" : "UDF beside ISO 9660");
            const fs::path img = dir / "disc.img";
            MakeUdf(dir / "tree", img, pure);
            std::string b = Bytes(img);
            const std::size_t fe = FileEntryAt(b, Le32(b, IdentifierOf(b, "big.bin") + 24));
            const bool extended = b[fe] == 10;
            const std::size_t ads =
                fe + (extended ? 216 : 176) + Le32(b, fe + (extended ? 208 : 168));
            c.spoil(b, fe, ads);
            Resum(b, fe);
            Write(img, b);
            const auto image = OpenImage(img);
            ASSERT_TRUE(image);
            const auto id = image->Index().Find("Data/big.bin");
            ASSERT_TRUE(id);
            EXPECT_EQ(ImageFileBytes(*image, *image->Index().Find("small.txt")), "small");
            const std::string sentence =
                "The disc image's data for this file is damaged or could not be read completely";
            std::string error;
            EXPECT_FALSE(ExtractFile(*image, *id, ResourceCache{dir / "cache"}, error));
            EXPECT_EQ(error.rfind(sentence, 0), 0u) << error;
            CopySourceData data;
            int err = 0;
            EXPECT_FALSE(OpenImageCopySource(*image, "Data/big.bin", ResourceCache{dir / "cache"},
                                             data, err));
            EXPECT_NE(data.failure.find("damaged or could not be read completely"),
                      std::string::npos)
                << data.failure;
            Findings findings;
            CheckImageDiscFiles(*image, "", findings);
            ASSERT_EQ(findings.List().size(), 1u);
            EXPECT_EQ(findings.List()[0].severity, Severity::Error);
            EXPECT_EQ(findings.List()[0].where, "Data/big.bin");
            EXPECT_EQ(findings.List()[0].text.rfind(sentence, 0), 0u) << findings.List()[0].text;
        }
    }
}

// The file entry of `name` (in a UDF image made by genisoimage).
std::size_t EntryOf(const std::string& b, const std::string& name) {
    return FileEntryAt(b, Le32(b, IdentifierOf(b, name) + 24));
}

// A large folder is left unread when the image opens and read when first listed, its files'
// entries many at a time: what is no file (a link, a device, a pipe, a socket: the kind is only
// in each file's own entry) is left out there as in a small folder, an entry that is not where
// its identifier says is read through the library, and a damaged entry is told then.
TEST(UdfImages, ALargeFolderListsAsASmallOneWhenFirstRead) {
    // Kinds of the entries' ICB tags (ECMA-167 4/14.6.6) that are no file.
    const struct {
        const char* name;
        char type;
    } kinds[] = {{"link.txt", 12}, {"block.dev", 6}, {"char.dev", 7}, {"pipe", 9}, {"socket", 10}};
    TempDir dir;
    dir.write("tree/Small/notes.txt", "notes");
    dir.write("tree/Large/Inner/deep.txt", "deep");
    constexpr int kLargeFiles = 1500; // identifiers enough for more than 64 KiB
    for (int i = 0; i < kLargeFiles; ++i)
        dir.write("tree/Large/file " + std::to_string(i) + ".txt", std::to_string(i));
    for (const auto& k : kinds) {
        dir.write(std::string("tree/Small/") + k.name, "x");
        dir.write(std::string("tree/Large/large ") + k.name, "x");
    }
    MakeUdf(dir / "tree", dir / "disc.img", true);
    const std::string made = Bytes(dir / "disc.img");
    std::string b = made;
    for (const auto& k : kinds)
        for (const std::string& name : {std::string(k.name), std::string("large ") + k.name}) {
            const std::size_t fe = EntryOf(b, name);
            b[fe + 27] = k.type;
            Resum(b, fe);
        }
    // The tag of this entry names another place: only the library finds it.
    const std::size_t moved = EntryOf(b, "file 900.txt");
    Put32(b, moved + 12, Le32(b, moved + 12) + 7);
    Resum(b, moved);
    Write(dir / "disc.img", b);

    const std::shared_ptr<const DiscImage> image = OpenImage(dir / "disc.img");
    ASSERT_TRUE(image);
    const ImageIndex& index = image->Index();
    ASSERT_TRUE(index.Partial());
    const auto large = index.Find("Large");
    const auto notes = index.Find("Small/notes.txt");
    ASSERT_TRUE(large && notes);
    EXPECT_TRUE(index.At(*large).unread);
    const ImageDisc disc(image, ResourceCache{dir / "cache"});
    FolderEntries entries;
    std::string error;
    ASSERT_TRUE(disc.ListAll("Small", entries, error)) << error;
    EXPECT_EQ(Names(entries.files), std::vector<std::string>{"notes.txt"});
    ASSERT_TRUE(disc.ListAll("Large", entries, error)) << error;
    EXPECT_EQ(entries.files.size(), std::size_t{kLargeFiles});
    EXPECT_EQ(Names(entries.folders), std::vector<std::string>{"Inner"});
    for (const auto& k : kinds)
        EXPECT_FALSE(disc.Exists(std::string("Large/large ") + k.name)) << k.name;
    EXPECT_EQ(index.Find("Small/notes.txt"), notes);
    for (const char* name : {"Large/file 0.txt", "Large/file 900.txt", "Large/file 1499.txt"}) {
        const auto id = index.Find(name);
        ASSERT_TRUE(id) << name;
        const std::string want = std::string(name).substr(11, std::strlen(name) - 15);
        EXPECT_EQ(ImageFileBytes(*image, *id), want) << name;
        EXPECT_EQ(index.At(*id).size, want.size()) << name;
    }
    EXPECT_EQ(ImageFileBytes(*image, *index.Find("Large/Inner/deep.txt")), "deep");
    EXPECT_EQ(image->TreeError(), "");

    // A damaged entry in the large folder: the image opens, and listing the folder tells it.
    b = made;
    b[EntryOf(b, "file 700.txt") + 4] ^= 0x5A;
    Write(dir / "disc.img", b);
    const std::shared_ptr<const DiscImage> damaged = OpenImage(dir / "disc.img");
    ASSERT_TRUE(damaged);
    const ImageDisc damagedDisc(damaged, ResourceCache{dir / "cache"});
    EXPECT_TRUE(damagedDisc.ListAll("Small", entries, error)) << error;
    EXPECT_FALSE(damagedDisc.ListAll("Large", entries, error));
    EXPECT_NE(error.find("\"Large/file 700.txt\""), std::string::npos) << error;
    EXPECT_EQ(damaged->TreeError(), error);
    EXPECT_EQ(damagedDisc.Read("Small/notes.txt", 100, error), "notes");

    // Two damaged entries far apart, whose pieces are read side by side: the one that lies
    // first in the image is told, whichever is read first; whether it is left to the library
    // (its tag is damaged) or damaged within (its lengths say more than it holds).
    const std::function<void(std::string&, std::size_t)> spoils[] = {
        [](std::string& b, std::size_t fe) { b[fe + 4] ^= 0x5A; },
        [](std::string& b, std::size_t fe) {
            Put32(b, fe + (b[fe] == 10 ? 208 : 168), 0xFFFF);
            Resum(b, fe);
        },
    };
    for (const auto& spoil : spoils) {
        b = made;
        const std::size_t early = EntryOf(b, "file 100.txt");
        const std::size_t late = EntryOf(b, "file 1400.txt");
        spoil(b, early);
        spoil(b, late);
        Write(dir / "disc.img", b);
        const std::shared_ptr<const DiscImage> twice = OpenImage(dir / "disc.img");
        ASSERT_TRUE(twice);
        const ImageDisc twiceDisc(twice, ResourceCache{dir / "cache"});
        EXPECT_FALSE(twiceDisc.ListAll("Large", entries, error));
        const std::string first =
            early < late ? "\"Large/file 100.txt\"" : "\"Large/file 1400.txt\"";
        EXPECT_NE(error.find(first), std::string::npos) << error;
    }
}

} // namespace
