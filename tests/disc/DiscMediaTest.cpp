/*
 * Hands FindDiscMedia mount tables written as text, whose mount points are folders of a temporary
 * directory, so that nothing has to be mounted. IsMediaMount is checked by itself on single
 * entries, since it decides which lines count as media. The other tests then follow whole tables
 * through to the list of discs: its order, its names and what is left out.
 */
#include "disc/DiscMedia.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A mount table line for a folder of the test (blanks escaped as the system writes them).
std::string Line(const std::string& device, const std::filesystem::path& at, const char* fs) {
    // Blanks separate the fields of a line, so one inside a mount point would shift all that
    // follow: "CHEM 2" goes in as "CHEM\0402".
    std::string point;
    for (const char c : at.native())
        point += c == ' ' ? std::string("\\040") : std::string(1, c);
    return device + " " + point + " " + fs + " ro,nosuid 0 0\n";
}

TEST(IsMediaMount, RemovableAndOpticalOnly) {
    struct Case {
        MountEntry mount;
        bool media;
    };
    // Neither file system nor place decides alone. ext4 counts under /run/media but not at /home,
    // vfat counts at /srv/stick but not at /boot/efi, and tmpfs does not count even at /media.
    const Case cases[] = {
        {{"/dev/sr0", "/media/teacher/BIOLOGY", "iso9660"}, true},
        {{"/dev/sdb1", "/run/media/teacher/STICK", "ext4"}, true},
        {{"/dev/sr0", "/mnt/cdrom", "udf"}, true},
        {{"/dev/sdc1", "/srv/stick", "vfat"}, true},
        {{"/dev/sdd1", "/mnt/win", "ntfs3"}, true},
        {{"/dev/sda1", "/", "ext4"}, false},
        {{"/dev/sda2", "/home", "ext4"}, false},
        {{"/dev/sda3", "/boot/efi", "vfat"}, false},
        {{"tmpfs", "/run/user/1000", "tmpfs"}, false},
        {{"/dev/loop0", "/snap/core/1", "squashfs"}, false},
        {{"server:/x", "/net/x", "nfs"}, false},
        {{"tmpfs", "/media", "tmpfs"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mount.mountPoint);
        EXPECT_EQ(IsMediaMount(c.mount), c.media);
    }
}

class DiscMediaTest : public ::testing::Test {
protected:
    // A medium's root with a disc configuration found by the root rules.
    std::filesystem::path Disc(const std::string& rel) const {
        dir.write(rel + "/autorun.inf", "[autorun]\r\nopen=Start.exe\r\n");
        dir.write(rel + "/Start.ini", "[INIT]\r\n");
        return dir / rel;
    }
    TempDir dir;
};

TEST_F(DiscMediaTest, MediaWithADiscInTableOrder) {
    const auto biology = Disc("BIOLOGY");
    const auto chemistry = Disc("CHEM 2");
    const auto home = Disc("home"); // a disc copied to a fixed disk is no medium
    dir.write("STICK/notes.txt", "x");
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n" + Line("/dev/sda2", home, "ext4") +
        Line("/dev/sr0", biology, "iso9660") + Line("/dev/sdb1", dir / "STICK", "vfat") +
        Line("/dev/sr1", chemistry, "udf") + Line("/dev/sr0", biology, "iso9660"); // mounted twice
    const std::vector<DiscMedium> media = FindDiscMedia(table, "QV_Resources");
    const std::string b = biology.native(), c = chemistry.native();
    // Four of the six lines give no entry of their own: the root and home are fixed disks, STICK
    // holds no configuration, and the second BIOLOGY line repeats a mount point already listed.
    EXPECT_EQ(media, (std::vector<DiscMedium>{
                         {"BIOLOGY", b, {b + "/", biology / "Start.ini"}},
                         {"CHEM 2", c, {c + "/", chemistry / "Start.ini"}},
                     }));
}

TEST_F(DiscMediaTest, MediaOfTheSameNameShowTheirMountPoints) {
    const auto one = Disc("a/DISC");
    const auto two = Disc("b/DISC");
    const std::vector<DiscMedium> media = FindDiscMedia(
        Line("/dev/sr0", one, "iso9660") + Line("/dev/sr1", two, "iso9660"), "QV_Resources");
    // An assertion, as the lines below index the list.
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].volumeName, "DISC (" + one.native() + ")");
    EXPECT_EQ(media[1].volumeName, "DISC (" + two.native() + ")");
}

TEST_F(DiscMediaTest, NoMediaNoDiscs) {
    dir.write("EMPTY/readme.txt", "x");
    EXPECT_TRUE(FindDiscMedia(Line("/dev/sr0", dir / "EMPTY", "iso9660"), "QV_Resources").empty());
    EXPECT_TRUE(FindDiscMedia("", "QV_Resources").empty());
    // A mount point that no longer exists is passed over like a medium without a disc.
    EXPECT_TRUE(FindDiscMedia(Line("/dev/sr0", dir / "gone", "iso9660"), "QV_Resources").empty());
}

} // namespace
