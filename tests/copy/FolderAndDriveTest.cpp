/*
 * Checks how paths are sorted into drive kinds, which mounted volumes are listed, and how bytes
 * that are not UTF-8 are made displayable. The fixture builds real folders under a temporary
 * directory and a mount table in text form that names them, so the drive tests need no real disc
 * or network share. One test reads the system's own table instead. The display text test uses no
 * fixture.
 */
#include "support/TempDir.h"
#include "system/DisplayText.h"
#include "system/DriveKind.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Throws for a path that does not exist, so the fixture makes its folders before it builds the
// table.
std::string Canonical(const fs::path& p) {
    return fs::canonical(p).native();
}

// Mount tables separate fields by spaces, so a space within a path is written as octal 040: "my
// dvd" becomes "my\040dvd".
std::string Escaped(const std::string& p) {
    std::string out;
    for (char c : p)
        out += c == ' ' ? std::string("\\040") : std::string(1, c);
    return out;
}

} // namespace

class DriveKindTest : public ::testing::Test {
protected:
    DriveKindTest() {
        tmp.mkdir("cd/docs");
        tmp.mkdir("my dvd");
        tmp.mkdir("cd2");
        tmp.mkdir("share");
        fs::create_directory_symlink(tmp / "cd", tmp / "cdlink");
        table = "/dev/vda / ext4 rw 0 0\n"
                "proc /proc proc rw 0 0\n"
                "/dev/sr0 " +
                Escaped(Canonical(tmp / "cd")) +
                " iso9660 ro 0 0\n"
                "/dev/sr1 " +
                Escaped(Canonical(tmp / "my dvd")) +
                " udf ro 0 0\n"
                "server:/x " +
                Canonical(tmp / "share") + " nfs4 rw 0 0\n";
    }
    TempDir tmp;
    std::string table;
};

TEST_F(DriveKindTest, KindsFromTheMountTable) {
    struct Case {
        std::string root;
        int kind;
    };
    // Paths need not exist: the nearest mount above them decides. "cd2/x" must not match the mount
    // "cd" by its leading letters, so it falls to "/", which is ext4.
    const Case cases[] = {
        {"", kDriveNoRoot},
        {"Files", kDriveNoRoot},
        {"NoValue/IM/", kDriveNoRoot},
        {(tmp / "cd").native(), kDriveCdRom},
        {(tmp / "cd/docs/not/yet/made").native(), kDriveCdRom},
        {(tmp / "cdlink/docs").native(), kDriveCdRom},
        {(tmp / "my dvd/x").native(), kDriveCdRom},
        {(tmp / "cd2/x").native(), kDriveFixed},
        {(tmp / "share").native(), kDriveRemote},
        {(tmp / "elsewhere").native(), kDriveFixed},
        {"/", kDriveFixed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDriveKind(c.root, table), c.kind) << c.root;
    EXPECT_EQ(DriveRootOf((tmp / "cd/docs/new").native(), table), Canonical(tmp / "cd"));
    EXPECT_EQ(DriveRootOf("relative", table), "");
}

TEST_F(DriveKindTest, TheSystemTableKnowsTheRootAndRefusesRelativePaths) {
    // The temporary directory may lie on a local or a remote file system, so only the impossible
    // kinds are ruled out.
    EXPECT_NE(GetDriveKind(tmp.path().native()), kDriveNoRoot);
    EXPECT_NE(GetDriveKind(tmp.path().native()), kDriveCdRom);
    EXPECT_EQ(GetDriveKind("C:\\"), kDriveNoRoot);
    const auto volumes = MountedVolumes();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0], "/");
}

TEST_F(DriveKindTest, MountedVolumesLeaveOutSystemMounts) {
    // Repeats the mount of "cd", which must still be listed once, in table order.
    const std::string extra = table + "/dev/sr0 " + Escaped(Canonical(tmp / "cd")) +
                              " iso9660 ro 0 0\n"
                              "tmpfs /run/user/0 tmpfs rw 0 0\n"
                              "/dev/vda /etc/hosts ext4 rw 0 0\n";
    EXPECT_EQ(MountedVolumes(extra),
              (std::vector<std::string>{"/", Canonical(tmp / "cd"), Canonical(tmp / "my dvd"),
                                        Canonical(tmp / "share")}));
}

TEST(DisplayText, ReplacesOnlyInvalidBytes) {
    EXPECT_EQ(DisplayText("plain.txt"), "plain.txt");
    EXPECT_EQ(DisplayText("caf\xC3\xA9"), "caf\xC3\xA9");
    // E9 opens a three-byte sequence, but "!" cannot continue it: only E9 is replaced and "!"
    // stays.
    EXPECT_EQ(DisplayText("caf\xE9!"), "caf\xEF\xBF\xBD!");
    EXPECT_EQ(DisplayText("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                 // overlong
    EXPECT_EQ(DisplayText("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"); // surrogate
    EXPECT_EQ(DisplayText("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
}
