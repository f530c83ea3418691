#include "support/ImageFixture.h"

#include "image/ImageCache.h"
#include "support/TempDir.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // A single file larger than the limit is refused with a clear sentence; nothing is left.
    cache.limitBytes = 1;
    const auto refused = ExtractFile(*second, *second->Index().Find("big.bin"), cache, error);
    EXPECT_FALSE(refused);
    EXPECT_NE(error.find("larger than the limit of the cache folder"), std::string::npos) << error;
    EXPECT_FALSE(HasPartFiles(cache.root));
}

// Every entry counts against the limit, the one in use too: three Opens of one image never leave
// more than the limit in the cache.
TEST_F(ImageCacheTest, TheLimitCountsTheImageInUse) {
    TempDir other;
    for (const char* name : {"a.bin", "b.bin", "c.bin"})
        other.write(std::string("tree/") + name, std::string(40 * 1024, name[0]));
    MakeIso(other / "tree", other / "three.iso", kRockRidge);
    const auto three = OpenImage(other / "three.iso");
    ASSERT_TRUE(three);
    cache.limitBytes = 100 * 1024; // two of the files, not three
    std::string error;
    for (const char* name : {"a.bin", "b.bin", "c.bin", "a.bin"}) {
        SCOPED_TRACE(name);
        const auto path = ExtractFile(*three, *three->Index().Find(name), cache, error);
        ASSERT_TRUE(path) << error;
        EXPECT_EQ(ReadFileBytes(*path), std::string(40 * 1024, name[0]));
        std::uint64_t total = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(cache.root))
            if (e.is_regular_file())
                total += e.file_size();
        EXPECT_LE(total, cache.limitBytes);
    }
}

// An image of the same layout with other bytes is another image: its own content id, its own
// files. A file planted in the cache with the right size is not the image's and is replaced.
TEST_F(ImageCacheTest, ACachedFileIsTheImagesFile) {
    // The same image with the file's bytes changed in place: the same volume descriptors,
    // directory records and sizes.
    TempDir other;
    std::string bytes = ReadFileBytes(dir / "disc.iso");
    const std::size_t at = bytes.find("read me");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 7, "FORGED!");
    other.write("disc.iso", bytes);
    const auto forged = OpenImage(other / "disc.iso");
    ASSERT_TRUE(forged);
    EXPECT_NE(forged->ContentId(), image->ContentId());

    std::string error;
    const auto genuine = ExtractFile(*image, Id("readme.txt"), cache, error);
    ASSERT_TRUE(genuine) << error;
    const auto fake = ExtractFile(*forged, *forged->Index().Find("readme.txt"), cache, error);
    ASSERT_TRUE(fake) << error;
    EXPECT_EQ(ReadFileBytes(*genuine), "read me");
    EXPECT_EQ(ReadFileBytes(*fake), "FORGED!");

    // The same bytes put in place of the genuine file, read-only and with its time.
    std::filesystem::remove(*genuine);
    dir.write(*genuine, "FORGED!");
    std::filesystem::permissions(*genuine, std::filesystem::perms::owner_read);
    const auto again = ExtractFile(*image, Id("readme.txt"), cache, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(ReadFileBytes(*again), "read me");
}

// A link of the image is extracted under its own name, the name the user chose.
TEST_F(ImageCacheTest, ALinkIsExtractedUnderItsOwnName) {
    std::string error;
    const auto path = ExtractFile(*image, *image->Index().Find("Help/same.html"), cache, error);
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(path->filename(), "same.html");
    EXPECT_EQ(ReadFileBytes(*path), "page two");
}

TEST_F(ImageCacheTest, ACancelledExtractionLeavesNothing) {
    ExtractProgress progress;
    progress.cancel = true;
    std::string error;
    EXPECT_FALSE(ExtractFile(*image, Id("Slides/Chapter 1/Lecture.ppt"), cache, error, &progress));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FALSE(std::filesystem::exists(ImageFolder() / "Slides/Chapter 1/Lecture.ppt"));
    EXPECT_FALSE(HasPartFiles(cache.root));
}

// Leftovers of an extraction that was killed go when the cache is next opened: the cache's own
// temporary names only, old enough and not locked by a running extraction.
TEST_F(ImageCacheTest, StaleTemporaryFilesGoWhenTheCacheIsNextOpened) {
    std::filesystem::create_directories(cache.root);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
    const auto make = [&](const char* name, bool stale) {
        const auto p = dir.write(cache.root / name, "part");
        if (stale)
            std::filesystem::last_write_time(p, old);
        return p;
    };
    const auto leftover = make(".qv-part-123-4", true);
    const auto fresh = make(".qv-part-123-5", false);
    const auto locked = make(".qv-part-123-6", true);
    const auto foreign = make(".qv-part-notes", true);
    const auto mine = make("notes.txt", true);
    const int lock = open(locked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    std::string error;
    ASSERT_TRUE(ExtractFile(*image, Id("readme.txt"), cache, error)) << error;
    close(lock);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    for (const auto& kept : {fresh, locked, foreign, mine})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
}

// The bytes and kinds of everything below `root`, links not followed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = std::filesystem::relative(e.path(), root).native();
        if (e.is_symlink())
            all[rel] = "link " + std::filesystem::read_symlink(e.path()).native();
        else if (e.is_directory())
            all[rel] = "folder";
        else
            all[rel] = ReadFileBytes(e.path());
    }
    return all;
}

struct HostileCase {
    const char* what;
    // Makes the cache folder `root` hostile; `outside` is a folder of the user's with files.
    void (*make)(const std::filesystem::path& root, const std::filesystem::path& outside);
    bool extracts;    // the extraction still works
    const char* says; // part of the sentence when it does not
};

const HostileCase kHostileCases[] = {
    {"a link to another folder",
     [](const std::filesystem::path& root, const std::filesystem::path& outside) {
         std::filesystem::create_directories(root.parent_path());
         std::filesystem::create_directory_symlink(outside, root);
     },
     false, "is a symbolic link"},
    {"a link to a file",
     [](const std::filesystem::path& root, const std::filesystem::path& outside) {
         std::filesystem::create_directories(root.parent_path());
         std::filesystem::create_symlink(outside / "important-notes.txt", root);
     },
     false, "is a symbolic link"},
    {"a folder of another user",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
         std::filesystem::create_directories(root);
         if (chown(root.c_str(), 4242, 4242) != 0)
             std::filesystem::remove(root); // only root may give a folder away
     },
     false, "belongs to another user"},
    {"full of the user's own files and links named like an image's folder",
     [](const std::filesystem::path& root, const std::filesystem::path& outside) {
         std::filesystem::create_directories(root / "0123456789abcdef0123456789abcdef");
         std::ofstream(root / "0123456789abcdef0123456789abcdef/old.bin") << std::string(8192, 'o');
         std::ofstream(root / "backup.img") << std::string(8192, 'b');
         std::filesystem::create_directory_symlink(outside,
                                                   root / "fedcba9876543210fedcba9876543210");
         std::filesystem::create_directory_symlink(outside, root / "notes");
     },
     true, ""},
    {"below a file",
     [](const std::filesystem::path& root, const std::filesystem::path&) {
         std::ofstream(root.parent_path()) << "a file";
     },
     false, "Not a directory"},
};

TEST_F(ImageCacheTest, HostileCachesChangeNothingOutsideTheCache) {
    for (const HostileCase& c : kHostileCases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        TempDir outside;
        outside.write("important-notes.txt", "notes of the user");
        outside.write("backup.img", std::string(16384, 'x'));
        outside.write("0123456789abcdef0123456789abcdef/kept.txt", "kept");
        const auto before = Snapshot(outside.path());
        ResourceCache hostile{place / "cache/qv-resources", 4096}; // a limit that trims all
        c.make(hostile.root, outside.path());
        if (std::string(c.says) == "belongs to another user" &&
            !std::filesystem::exists(hostile.root))
            continue; // not run as root: no folder of another user can be made
        std::string error;
        const auto path = ExtractFile(*image, Id("readme.txt"), hostile, error);
        EXPECT_EQ(path.has_value(), c.extracts) << error;
        if (!c.extracts) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_NE(error.find("qv-resources"), std::string::npos) << error;
        }
        EXPECT_EQ(Snapshot(outside.path()), before);
        if (c.extracts) {
            // The cache's own older folder went; the user's file and links stayed.
            EXPECT_FALSE(
                std::filesystem::exists(hostile.root / "0123456789abcdef0123456789abcdef"));
            EXPECT_TRUE(std::filesystem::exists(hostile.root / "backup.img"));
            EXPECT_TRUE(std::filesystem::is_symlink(hostile.root / "notes"));
            EXPECT_TRUE(
                std::filesystem::is_symlink(hostile.root / "fedcba9876543210fedcba9876543210"));
        }
    }
}

// A cache folder that cannot be written says so, with its reason, instead of "No such file".
TEST_F(ImageCacheTest, AReadOnlyCacheSaysWhy) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    dir.mkdir("ro");
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
    const ResourceCache readOnly{dir / "ro/qv-resources"};
    std::string error;
    EXPECT_FALSE(ExtractFile(*image, Id("readme.txt"), readOnly, error));
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    std::filesystem::permissions(dir / "ro", std::filesystem::perms::owner_all);
}

} // namespace
