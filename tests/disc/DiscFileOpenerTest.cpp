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

    TempDir tmp;
    DiscBounds disc;
};

TEST_F(DiscFileOpenerTest, OpensFilesOnTheDiscAndRefusesWaysOffIt) {
    Link("../Shared/common.pdf", "Sec/shared.pdf");
    Link(tmp / "outside/secret", "Sec/secret.pdf");
    Link(tmp / "outside/Folder", "Escape");
    Link("../Shared", "Sec/Inside");
    Link("missing", "Sec/dangling.pdf");
    ASSERT_EQ(mkfifo((tmp / "disc/Sec/fifo").c_str(), 0644), 0);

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
