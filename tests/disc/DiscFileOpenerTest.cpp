#include "disc/DiscFileOpener.h"

#include "support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// What the file opened for a path holds, or the errno value of its failure as "errno N".
std::string Opened(DiscFileOpener& opener, const fs::path& path) {
    const int fd = opener.Open(path.native());
    if (fd < 0)
        return "errno " + std::to_string(-fd);
    char buf[64];
    const ssize_t n = read(fd, buf, sizeof buf);
    close(fd);
    return n < 0 ? "unreadable" : std::string(buf, size_t(n));
}

std::string Errno(int e) {
    return "errno " + std::to_string(e);
}

class DiscFileOpenerTest : public ::testing::Test {
protected:
    DiscFileOpenerTest() {
        tmp.write("disc/Sec/real.pdf", "real");
        tmp.write("disc/Shared/common.pdf", "shared");
        tmp.write("outside/secret", "secret");
        tmp.write("outside/Folder/x.txt", "outside x");
        disc = FindDiscBounds((tmp / "disc").native(), "");
    }
    void Link(const fs::path& target, const std::string& at) const {
        ASSERT_EQ(symlink(target.c_str(), (tmp / "disc" / at).c_str()), 0) << at;
    }
    // Links that stay on the disc, lead off it or lead nowhere, and a FIFO.
    void MakeWaysOnAndOffTheDisc() const {
        Link("../Shared/common.pdf", "Sec/shared.pdf");
        Link(tmp / "outside/secret", "Sec/secret.pdf");
        Link(tmp / "outside/Folder", "Escape");
        Link("../Shared", "Sec/Inside");
        Link("missing", "Sec/dangling.pdf");
        ASSERT_EQ(mkfifo((tmp / "disc/Sec/fifo").c_str(), 0644), 0);
    }

    TempDir tmp;
    DiscBounds disc;
};

TEST_F(DiscFileOpenerTest, OpensFilesOnTheDiscAndRefusesWaysOffIt) {
    MakeWaysOnAndOffTheDisc();

    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"Sec/real.pdf", "real"},
        {"Sec/shared.pdf", "shared"},        // a link that stays on the disc
        {"Sec/secret.pdf", Errno(ENOENT)},   // a link off the disc
        {"Escape/x.txt", Errno(ENOENT)},     // a folder that leads off the disc
        {"Sec/Inside/common.pdf", "shared"}, // a folder link that stays on it
        {"Sec/missing.pdf", Errno(ENOENT)},  // no such file
        {"Sec/dangling.pdf", Errno(ENOENT)}, // a link to nothing
        {"Missing/real.pdf", Errno(ENOENT)}, // no such folder
        {"Sec/real.pdf/x", Errno(ENOTDIR)},  // a file taken for a folder
        {"Sec/fifo", ""},                    // opened without waiting for a writer
        {"Sec/real.pdf", "real"},            // the folder's descriptor is used again
    };
    DiscFileOpener opener(disc);
    for (const auto& c : cases)
        EXPECT_EQ(Opened(opener, tmp / "disc" / c.path), c.expected) << c.path;
}

// What Stat tells of a path, as Opened does for Open: the file's device and inode, or the errno
// value of its failure.
std::string Stated(DiscFileOpener& opener, const fs::path& path) {
    struct stat st;
    const int err = opener.Stat(path.native(), st);
    return err != 0 ? Errno(err) : std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The same for the file Open opens.
std::string OpenedFile(DiscFileOpener& opener, const fs::path& path) {
    const int fd = opener.Open(path.native());
    if (fd < 0)
        return Errno(-fd);
    struct stat st;
    const bool ok = fstat(fd, &st) == 0;
    close(fd);
    return ok ? std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) : "fstat failed";
}

TEST_F(DiscFileOpenerTest, StatTellsOfTheFileOpenWouldOpen) {
    MakeWaysOnAndOffTheDisc();
    const char* const paths[] = {
        "Sec/real.pdf",          "Sec/shared.pdf",  "Sec/secret.pdf",   "Escape/x.txt",
        "Sec/Inside/common.pdf", "Sec/missing.pdf", "Sec/dangling.pdf", "Missing/real.pdf",
        "Sec/real.pdf/x",        "Sec/fifo",        "Escape/x.txt",     "Sec/real.pdf",
    };
    // One opener asked both ways, in turns, as the copy does: first Stat for every file, then
    // Open; and a fresh one for each way.
    DiscFileOpener both(disc);
    for (const char* p : paths)
        (void)Stated(both, tmp / "disc" / p);
    for (const char* p : paths) {
        DiscFileOpener forStat(disc), forOpen(disc);
        const std::string opened = OpenedFile(forOpen, tmp / "disc" / p);
        EXPECT_EQ(Stated(forStat, tmp / "disc" / p), opened) << p;
        EXPECT_EQ(Stated(both, tmp / "disc" / p), opened) << p;
        EXPECT_EQ(OpenedFile(both, tmp / "disc" / p), opened) << p;
    }
    // A link that stays on the disc tells of its target, not of the link.
    struct stat st;
    DiscFileOpener opener(disc);
    ASSERT_EQ(opener.Stat((tmp / "disc/Sec/shared.pdf").native(), st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_size, 6);
}

TEST_F(DiscFileOpenerTest, AFolderSwappedForALinkAfterItsCheckRedirectsNothing) {
    DiscFileOpener opener(disc);
    ASSERT_EQ(Opened(opener, tmp / "disc/Sec/real.pdf"), "real");
    // The section folder is moved away and a link off the disc takes its name.
    fs::rename(tmp / "disc/Sec", tmp / "disc/Moved");
    Link(tmp / "outside", "Sec");
    tmp.write("outside/real.pdf", "outside real");
    EXPECT_EQ(Opened(opener, tmp / "disc/Sec/real.pdf"), "real");
    // A new opener checks the folder afresh and refuses it.
    DiscFileOpener fresh(disc);
    EXPECT_EQ(Opened(fresh, tmp / "disc/Sec/real.pdf"), Errno(ENOENT));
}

} // namespace
