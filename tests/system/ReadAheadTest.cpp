#include "system/ReadAhead.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

ino_t Inode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(stat(p.c_str(), &st), 0);
    return st.st_ino;
}

// Reading ahead never waits on what is not a regular file (a FIFO would block an ordinary
// open), and the order puts the regular files first, by their place on the device.
TEST(ReadAheadTest, RegularFilesInTheirOrderOnTheDeviceAndNothingElseIsWaitedFor) {
    TempDir dir;
    const fs::path fifo = dir / "fifo.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path a = dir.write("a.gif", "GIF89a a");
    const fs::path b = dir.write("b.gif", std::string(200000, 'b'));
    const fs::path folder = dir.mkdir("folder.gif");
    const std::vector<std::string> paths = {(dir / "missing.gif").native(), fifo.native(),
                                            b.native(), folder.native(), a.native()};
    const std::vector<std::size_t> order = OrderOnDevice(paths);
    const bool aFirst = Inode(a) < Inode(b);
    EXPECT_EQ(order, (std::vector<std::size_t>{aFirst ? 4u : 2u, aFirst ? 2u : 4u, 0, 1, 3}));

    Watchdog watchdog(std::chrono::seconds(20), "reading ahead");
    ReadFilesAhead(paths, 64 * 1024);
    ReadFilesAhead({}, 64 * 1024);
}

} // namespace
