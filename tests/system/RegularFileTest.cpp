#include "system/RegularFile.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The read system calls of this process so far, as /proc/self/io counts them (one read of the
// counts itself among them).
long ReadCalls() {
    const int fd = open("/proc/self/io", O_RDONLY | O_CLOEXEC);
    char text[4096] = {};
    const ssize_t n = fd >= 0 ? read(fd, text, sizeof text - 1) : -1;
    if (fd >= 0)
        close(fd);
    const char* at = n > 0 ? strstr(text, "syscr: ") : nullptr;
    return at ? atol(at + 7) : -1;
}

// A file read from a disc costs one read request when it has the size it had when opened.
TEST(RegularFileTest, AFileOfUnchangedSizeIsReadWithOneRead) {
    TempDir dir;
    const std::string content(3000, 'x');
    const fs::path file = dir.write("a.gif", content);
    const fs::path empty = dir.write("empty.gif", "");
    for (const fs::path& p : {file, empty}) {
        SCOPED_TRACE(p.native());
        std::string bytes, error;
        const long first = ReadCalls();
        const long nothing = ReadCalls() - first; // what a look at the counts costs
        const long before = ReadCalls();
        ASSERT_TRUE(ReadRegularFile(p.native(), 1 << 20, bytes, error)) << error;
        const long after = ReadCalls();
        ASSERT_GE(before, 0);
        EXPECT_EQ(after - before - nothing, 1);
        EXPECT_EQ(bytes, p == file ? content : "");
    }
}

} // namespace
