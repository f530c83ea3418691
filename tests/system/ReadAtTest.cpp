/*
 * Checks reads at a given offset: how many bytes come back within, across and past the end of a
 * ten-byte file, that the descriptor's own position stays put, and that a failing read leaves its
 * reason in errno.
 */
#include "system/ReadAt.h"
#include "support/TempDir.h"
#include "system/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

TEST(ReadFullyAt, ReadsUpToTheEndWithoutMovingThePosition) {
    TempDir dir;
    const std::string bytes = "0123456789";
    FileDescriptor fd(open(dir.write("f", bytes).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(fd.get(), 0);
    const struct {
        std::size_t size;
        std::uint64_t offset;
        ssize_t got;
    } cases[] = {
        {10, 0, 10},  // the whole file
        {4, 3, 4},    // from within
        {8, 6, 4},    // ends first
        {5, 10, 0},   // at the end
        {5, 1000, 0}, // past the end
        {0, 2, 0},    // nothing asked for
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, '-');
        EXPECT_EQ(ReadFullyAt(fd.get(), buffer.data(), c.size, c.offset), c.got) << c.offset;
        // The start is clamped because substr throws past the end: for offset 1000 both sides are
        // empty, and for {8, 6, 4} both are 6789.
        EXPECT_EQ(buffer.substr(0, static_cast<std::size_t>(c.got)),
                  bytes.substr(std::min<std::size_t>(c.offset, bytes.size()),
                               static_cast<std::size_t>(c.got)));
        // Exact means all the bytes asked for, so four of eight fails while zero of zero succeeds.
        EXPECT_EQ(ReadExactlyAt(fd.get(), buffer.data(), c.size, c.offset),
                  c.got == static_cast<ssize_t>(c.size));
    }
    EXPECT_EQ(lseek(fd.get(), 0, SEEK_CUR), 0);
}

TEST(ReadFullyAt, AFailingReadGivesItsReason) {
    char buffer[4];
    errno = 0;
    EXPECT_EQ(ReadFullyAt(-1, buffer, sizeof buffer, 0), -1);
    EXPECT_EQ(errno, EBADF);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    FileDescriptor in(pipe_fds[0]), out(pipe_fds[1]);
    // A pipe has no offsets, so the call fails at once instead of waiting for bytes that nobody
    // writes.
    EXPECT_FALSE(ReadExactlyAt(in.get(), buffer, sizeof buffer, 0));
    EXPECT_EQ(errno, ESPIPE);
}

} // namespace
