// A signal to end the program while a file is being taken out of a disc image: the extraction is
// cancelled, the program ends through its event loop with 128 plus the signal, nothing is
// started and nothing of the file is left in the cache.

#include "support/ImageFixture.h"

#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(ExtractSignal, ASignalCancelsTheExtractionAndStartsNothing) {
    TempDir dir;
    // A file of 1 GiB of zeros: a few kilobytes in the image, long to write out.
    const fs::path big = dir.write("tree/big.bin", "start");
    fs::resize_file(big, std::uint64_t{1} << 30);
    MakeIso(dir / "tree", dir / "z.iso", {"-rockridge", "on"},
            {"-zisofs", "level=1:block_size=128k", "-set_filter_r", "--zisofs", "/", "--"});
    const fs::path cache = dir / "cache";

    int ready[2], out[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(ready[1], 3);
        dup2(out[1], 1);
        execl(QV_HELPER_EXTRACT_CHILD, QV_HELPER_EXTRACT_CHILD, (dir / "z.iso").c_str(),
              cache.c_str(), "big.bin", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    close(out[1]);
    pollfd p{ready[0], POLLIN, 0};
    char byte;
    const bool started = poll(&p, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
    kill(pid, SIGTERM);
    std::string output;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output.append(buf, static_cast<std::size_t>(n));
    int status = 0;
    waitpid(pid, &status, 0);
    close(ready[0]);
    close(out[0]);

    ASSERT_TRUE(started) << "the extraction never got under way";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << output;
    EXPECT_EQ(output, "nothing started\n");
    for (const auto& e : fs::recursive_directory_iterator(cache)) {
        EXPECT_FALSE(e.path().filename().native().starts_with(".qv-part-")) << e.path();
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    }
}

} // namespace
