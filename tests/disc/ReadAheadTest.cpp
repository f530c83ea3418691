#include "disc/ReadAhead.h"
#include "support/TempDir.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Without places from the file system, files come in the order of their names, folder by
// folder, as a disc's file system records them.
TEST(ReadAheadTest, TheOrderOfNamesIsTheOrderOfWholePaths) {
    const std::vector<std::string> paths = {"/d/buttons/web.gif", "/d/QV_Resources.ini",
                                            "/d/buttons/btn_exit.gif", "/d/buttons/Labs.gif",
                                            "/d/buttons/btn_exit.gif"};
    EXPECT_EQ(OrderOfNames(paths), (std::vector<std::size_t>{1, 3, 2, 4, 0}));
    EXPECT_TRUE(OrderOfNames({}).empty());
}

// Reading ahead never waits on what is not a regular file (a FIFO would block an ordinary
// open) and goes past what cannot be read.
TEST(ReadAheadTest, ItNeverWaitsOnWhatIsNotARegularFile) {
    TempDir dir;
    const fs::path fifo = dir / "fifo.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path a = dir.write("a.gif", "GIF89a a");
    const fs::path b = dir.write("b.gif", std::string(200000, 'b'));
    const fs::path folder = dir.mkdir("folder.gif");
    Watchdog watchdog(std::chrono::seconds(20), "reading ahead");
    ReadFilesAhead(
        {(dir / "missing.gif").native(), fifo.native(), b.native(), folder.native(), a.native()},
        64 * 1024);
    ReadFilesAhead({}, 64 * 1024);
}

} // namespace
