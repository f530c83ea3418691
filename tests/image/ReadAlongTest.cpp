// The image reader reads a folder's files together with a file read before them when they lie
// shortly before it, in one read of bounded size, and reads ahead through its kept blocks.
#include "image/ImageBlocks.h"
#include "support/ImageFixture.h"
#include "support/ReadLog.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kBlock = ImageBlocks::kBlockBytes;

std::uint64_t BlockOf(std::uint64_t offset) {
    return offset / kBlock;
}

// The image orders the files' data by name: "aaa.bin" puts everything else past the blocks of
// the folders, which the opening reads and keeps.
TEST(ReadAlong, ReadsTheFolderShortlyBeforeTheFileInOneBoundedRead) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::size_t>> files; // name, size
        std::string file;                                       // read first
        bool readsAlong; // one read from the folder's first block within reach
    };
    const Case cases[] = {
        {"the pictures lie just before",
         {{"pics/p1.gif", 3000},
          {"pics/p2.gif", 40'000},
          {"pics/p3.gif", 3000},
          {"start.ini", 200}},
         "start.ini",
         true},
        {"a large picture: only what lies within reach",
         {{"pics/big.gif", 2'000'000}, {"start.ini", 200}},
         "start.ini",
         true},
        {"too far between",
         {{"pics/p1.gif", 3000}, {"q.bin", 600'000}, {"start.ini", 200}},
         "start.ini",
         false},
        {"the pictures lie after", {{"a.ini", 200}, {"pics/p1.gif", 3000}}, "a.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("tree/aaa.bin", std::string(1 << 20, 'a'));
        for (const auto& [name, size] : c.files)
            dir.write("tree/" + name, std::string(size, name[0]));
        MakeIso(dir / "tree", dir / "disc.iso", {"-rockridge", "on"});
        const auto image = OpenImage(dir / "disc.iso");
        const ImageIndex& index = image->Index();
        const auto file = index.FindExact(c.file);
        const auto pics = index.FindExact("pics");
        ASSERT_TRUE(file && pics);
        const ImageEntry& f = index.At(*file);

        ReadLog log;
        image->ReadAlong(*pics, *file);
        const auto reads = log.Of(image->Descriptor());
        if (!c.readsAlong) {
            EXPECT_TRUE(reads.empty()) << reads.size() << " reads";
            continue;
        }
        ASSERT_EQ(reads.size(), 1u);
        const auto [at, size] = reads[0];
        EXPECT_LE(size, ImageBlocks::kKeepAtOnce);
        EXPECT_EQ(at + size, (BlockOf(f.dataOffset + f.size - 1) + 1) * kBlock);
        // It starts with the block of the folder's first file, or as far back as it reaches.
        std::uint64_t first = BlockOf(f.dataOffset);
        const ImageChildren children = index.Children(*pics);
        for (std::uint32_t p = children.first; p < children.first + children.count; ++p)
            first = std::min(first, BlockOf(index.At(p).dataOffset));
        EXPECT_EQ(at, std::max(first * kBlock, at + size - ImageBlocks::kKeepAtOnce));

        // The file and what of the folder was read come from memory.
        log.Clear();
        EXPECT_EQ(ImageFileBytes(*image, *file), std::string(f.size, c.file[0]));
        for (std::uint32_t p = children.first; p < children.first + children.count; ++p) {
            const ImageEntry& e = index.At(p);
            if (e.dataOffset >= at && e.dataOffset + e.size <= at + size) {
                EXPECT_EQ(ImageFileBytes(*image, p), std::string(e.size, 'p')) << index.Name(p);
            }
        }
        EXPECT_TRUE(log.Of(image->Descriptor()).empty());
    }
}

// The pictures read ahead after the first frame: those side by side in one aligned read, kept,
// and nothing read again for them, neither by a second read-ahead nor when they are loaded.
TEST(ReadAlong, ReadsAheadSideBySideFilesOnceThroughTheKeptBlocks) {
    TempDir dir;
    dir.write("tree/aaa.bin", std::string(1 << 20, 'a'));
    for (const char* name : {"pics/p1.gif", "pics/p2.gif", "pics/p3.gif"})
        dir.write(std::string("tree/") + name, std::string(20'000, 'p'));
    MakeIso(dir / "tree", dir / "disc.iso", {"-rockridge", "on"});
    const auto image = OpenImage(dir / "disc.iso");
    std::vector<std::uint32_t> pictures;
    for (const char* name : {"pics/p3.gif", "pics/p1.gif", "pics/p2.gif"})
        pictures.push_back(*image->Index().FindExact(name));

    ReadLog log;
    image->ReadAhead(pictures, 1 << 20);
    const auto reads = log.Of(image->Descriptor());
    ASSERT_EQ(reads.size(), 1u);
    const ImageEntry& first = image->Index().At(pictures[1]);
    const ImageEntry& last = image->Index().At(pictures[0]);
    EXPECT_EQ(reads[0].first, BlockOf(first.dataOffset) * kBlock);
    EXPECT_EQ(reads[0].first + reads[0].second,
              (BlockOf(last.dataOffset + last.size - 1) + 1) * kBlock);

    log.Clear();
    image->ReadAhead(pictures, 1 << 20);
    for (const std::uint32_t id : pictures)
        EXPECT_EQ(ImageFileBytes(*image, id), std::string(20'000, 'p'));
    EXPECT_TRUE(log.Of(image->Descriptor()).empty());
}

// A copy's reads of a file's data: the blocks it shares with other data are kept, the whole
// blocks between go straight to the copy; an image cut short gives fewer bytes, and once it is
// whole again, all of them.
TEST(ReadAlong, ACopyReadsTheDataThroughTheBlocks) {
    TempDir dir;
    std::string pattern(300'000, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>(i * 7 + i / 1000);
    dir.write("tree/aaa.bin", std::string(1 << 20, 'a'));
    dir.write("tree/big.bin", pattern);
    MakeIso(dir / "tree", dir / "disc.iso", {"-rockridge", "on"});
    const auto image = OpenImage(dir / "disc.iso");
    const ImageEntry& e = image->Index().At(*image->Index().FindExact("big.bin"));
    ASSERT_NE(e.dataOffset % kBlock, 0u); // it shares its first block
    const auto readAll = [&] {
        std::string got(e.size, '\0');
        const ssize_t n = image->ReadData(got.data(), got.size(), e.dataOffset);
        got.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
        return got;
    };

    // Cut in its first block before anything of it was read: the short block is not kept.
    const std::string whole = ReadFileBytes(dir / "disc.iso");
    const std::uint64_t cut = e.dataOffset + 100;
    ASSERT_EQ(BlockOf(cut), BlockOf(e.dataOffset));
    fs::resize_file(dir / "disc.iso", cut);
    const std::string shortened = readAll();
    EXPECT_EQ(shortened.size(), 100u);
    EXPECT_TRUE(pattern.starts_with(shortened));
    std::ofstream(dir / "disc.iso", std::ios::binary | std::ios::trunc) << whole;

    ReadLog log;
    EXPECT_TRUE(readAll() == pattern);
    for (const auto& [at, size] : log.Of(image->Descriptor())) {
        EXPECT_EQ(at % kBlock, 0u) << at;
        EXPECT_EQ(size % kBlock, 0u) << at;
    }
    log.Clear();
    EXPECT_TRUE(readAll() == pattern);
    const auto again = log.Of(image->Descriptor());
    ASSERT_EQ(again.size(), 1u); // only the whole blocks between the kept first and last
    EXPECT_EQ(again[0].first, (BlockOf(e.dataOffset) + 1) * kBlock);
    EXPECT_EQ(again[0].first + again[0].second, BlockOf(e.dataOffset + e.size) * kBlock);

    // Cut in the middle while its first and last blocks are kept: it ends where the image does.
    fs::resize_file(dir / "disc.iso", e.dataOffset + 100'000);
    EXPECT_EQ(readAll().size(), 100'000u);
}

} // namespace
