#include "support/ImageFixture.h"

#include "image/ImageCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::vector<std::string> kRockRidge = {"-rockridge", "on", "-joliet", "on"};

class ImageCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("tree/Help/help.html",
                  "<a href=\"page2.html\">next</a><img src=\"img/pic.gif\">");
        dir.write("tree/Help/page2.html", "page two");
        dir.write("tree/Help/img/pic.gif", "GIF89a");
        std::filesystem::create_symlink("page2.html", dir / "tree/Help/same.html");
        std::filesystem::create_symlink("../../outside.txt", dir / "tree/Help/out.html");
        dir.write("tree/Slides/Chapter 1/Lecture.ppt", std::string(4096, 'p'));
        dir.write("tree/readme.txt", "read me");
        MakeIso(dir / "tree", dir / "disc.iso", kRockRidge);
        image = OpenImage(dir / "disc.iso");
        ASSERT_TRUE(image);
        cache.root = dir / "cache/qv-resources";
    }
    std::uint32_t Id(const char* path) const {
        const auto id = image->Index().Find(path);
        EXPECT_TRUE(id) << path;
        return id.value_or(0);
    }
    std::filesystem::path ImageFolder() const { return cache.root / image->ContentId(); }
    static bool HasPartFiles(const std::filesystem::path& root) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(root))
            if (e.path().filename().native().starts_with(".qv-part-"))
                return true;
        return false;
    }

    TempDir dir;
    std::unique_ptr<DiscImage> image;
    ResourceCache cache;
};

TEST_F(ImageCacheTest, ExtractsAFileOnceReadOnly) {
    std::string error;
    const auto path = ExtractFile(*image, Id("slides\\chapter 1\\lecture.ppt"), cache, error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(*path, ImageFolder() / "Slides/Chapter 1/Lecture.ppt");
    EXPECT_EQ(ReadFileBytes(*path), std::string(4096, 'p'));
    struct stat first {};
    ASSERT_EQ(stat(path->c_str(), &first), 0);
    EXPECT_EQ(first.st_mode & 0777, 0444u);
    EXPECT_EQ(first.st_mtime, image->Index().At(Id("Slides/Chapter 1/Lecture.ppt")).mtime);

    const auto again = ExtractFile(*image, Id("Slides/Chapter 1/Lecture.ppt"), cache, error);
    ASSERT_TRUE(again) << error;
    struct stat second {};
    ASSERT_EQ(stat(again->c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino) << "extracted a second time";
    EXPECT_FALSE(HasPartFiles(cache.root));
}

TEST_F(ImageCacheTest, ReplacesWhatIsNotItsOwnAndNeverFollowsALink) {
    // A link planted where the image's folder "Slides" goes, and a short file in place of a
    // complete one.
    dir.mkdir("elsewhere");
    std::filesystem::create_directories(ImageFolder());
    std::filesystem::create_directory_symlink(dir / "elsewhere", ImageFolder() / "Slides");
    dir.write(ImageFolder() / "readme.txt", "rea");
    std::string error;
    const auto lecture = ExtractFile(*image, Id("Slides/Chapter 1/Lecture.ppt"), cache, error);
    ASSERT_TRUE(lecture) << error;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
    EXPECT_FALSE(std::filesystem::is_symlink(ImageFolder() / "Slides"));
    const auto readme = ExtractFile(*image, Id("readme.txt"), cache, error);
    ASSERT_TRUE(readme) << error;
    EXPECT_EQ(ReadFileBytes(*readme), "read me");
}

TEST_F(ImageCacheTest, ExtractsTheHelpFolderSoItsLinksWork) {
    std::string error;
    const auto help = ExtractFolder(*image, Id("help"), true, cache, error);
    ASSERT_TRUE(help) << error;
    EXPECT_EQ(*help, ImageFolder() / "Help");
    EXPECT_EQ(ReadFileBytes(*help / "page2.html"), "page two");
    EXPECT_EQ(ReadFileBytes(*help / "img/pic.gif"), "GIF89a");
    EXPECT_EQ(ReadFileBytes(*help / "same.html"), "page two");
    EXPECT_FALSE(std::filesystem::is_symlink(*help / "same.html"));
    EXPECT_FALSE(std::filesystem::exists(*help / "out.html"));

    // The root folder: its own files, not the whole disc.
    const auto root = ExtractFolder(*image, ImageIndex::kRoot, false, cache, error);
    ASSERT_TRUE(root) << error;
    EXPECT_EQ(ReadFileBytes(*root / "readme.txt"), "read me");
    EXPECT_FALSE(std::filesystem::exists(*root / "Slides/Chapter 1/Lecture.ppt"));
}

TEST_F(ImageCacheTest, RemovesTheLeastRecentlyUsedImagesBeyondTheLimit) {
    TempDir other;
    other.write("tree/big.bin", std::string(64 * 1024, 'b'));
    MakeIso(other / "tree", other / "other.iso", kRockRidge);
    const auto second = OpenImage(other / "other.iso");
    ASSERT_TRUE(second);
    ASSERT_NE(second->ContentId(), image->ContentId());
    cache.limitBytes = 64 * 1024; // the second image's file alone

    std::string error;
    ASSERT_TRUE(ExtractFile(*image, Id("readme.txt"), cache, error)) << error;
    const auto big = ExtractFile(*second, *second->Index().Find("big.bin"), cache, error);
    ASSERT_TRUE(big) << error;
    EXPECT_FALSE(std::filesystem::exists(ImageFolder())) << "the older image stayed";
    EXPECT_TRUE(std::filesystem::exists(*big));

    // The image in use stays even when it alone passes the limit.
    cache.limitBytes = 1;
    ASSERT_TRUE(ExtractFile(*second, *second->Index().Find("big.bin"), cache, error)) << error;
    EXPECT_TRUE(std::filesystem::exists(*big));
}

} // namespace
