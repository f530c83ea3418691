/*
 * Runs ReadRegularFile over a table of paths, each with a size bound: a plain file, an empty one,
 * a link to a file, a folder, a FIFO and a missing name. A read that succeeds must give the exact
 * bytes and no error text; a refused one must return false, empty bytes and an error.
 */
#include "system/RegularFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(RegularFileTest, OnlyRegularFilesWithinTheBoundAreRead) {
    TempDir dir;
    // The explicit length keeps the NUL and the byte after it: 6 + 1 + 1 = 8.
    const fs::path file = dir.write("a.gif", std::string("GIF89a\0\x01", 8));
    const fs::path empty = dir.write("empty.gif", "");
    const fs::path folder = dir.mkdir("folder.gif");
    const fs::path fifo = dir / "fifo.gif";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const fs::path link = dir / "link.gif";
    fs::create_symlink(file, link);

    struct Case {
        fs::path path;
        size_t max;
        bool ok;
        std::string bytes;
    };
    const Case cases[] = {
        {file, 100, true, std::string("GIF89a\0\x01", 8)},
        {file, 8, true, std::string("GIF89a\0\x01", 8)},
        {file, 7, false, ""}, // larger than the bound
        {empty, 100, true, ""},
        {link, 100, true, std::string("GIF89a\0\x01", 8)},
        {folder, 100, false, ""},
        {fifo, 100, false, ""}, // returns at once: nothing writes into it
        {dir / "missing.gif", 100, false, ""},
    };
    for (const Case& c : cases) {
        // Starts filled, so a refused or empty read passes only if the old content is cleared.
        std::string bytes = "stale";
        std::string error;
        EXPECT_EQ(ReadRegularFile(c.path.string(), c.max, bytes, error), c.ok) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        EXPECT_EQ(error.empty(), c.ok) << c.path << ": " << error;
    }
}

} // namespace
