// A signal to end the program while a file is being taken out of a disc image: the extraction is
// cancelled, the program ends through its event loop with 128 plus the signal, nothing is
// started and nothing of the file is left in the cache. While a read of the image blocks, the
// program ends all the same, without waiting for it.

#include "support/ImageFixture.h"

#include "support/TempDir.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    bool started = false; // the child said it was under way
    int status = 0;
    std::string output;
};

// Runs extract_child with `args`, sends SIGTERM once it is under way, and waits for its end.
ChildRun SignalChild(const std::vector<std::string>& args) {
    std::vector<std::string> all{QV_HELPER_EXTRACT_CHILD};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    ChildRun run;
    int ready[2], out[2];
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return run;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ready[1], 3);
        dup2(out[1], 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(ready[1]);
    close(out[1]);
    pollfd p{ready[0], POLLIN, 0};
    char byte;
    run.started = poll(&p, 1, 20000) == 1 && read(ready[0], &byte, 1) == 1;
    kill(pid, SIGTERM);
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            run.output.append(buf, static_cast<std::size_t>(n));
    waitpid(pid, &run.status, 0);
    close(ready[0]);
    close(out[0]);
    return run;
}

TEST(ExtractSignal, ASignalCancelsTheExtractionAndStartsNothing) {
    TempDir dir;
    // A file of 1 GiB of zeros: a few kilobytes in the image, long to write out.
    const fs::path big = dir.write("tree/big.bin", "start");
    fs::resize_file(big, std::uint64_t{1} << 30);
    MakeIso(dir / "tree", dir / "z.iso", {"-rockridge", "on"},
            {"-zisofs", "level=1:block_size=128k", "-set_filter_r", "--zisofs", "/", "--"});
    const fs::path cache = dir / "cache";

    const ChildRun run = SignalChild({(dir / "z.iso").native(), cache.native(), "big.bin"});

    ASSERT_TRUE(run.started) << "the extraction never got under way";
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + SIGTERM) << run.output;
    EXPECT_EQ(run.output, "nothing started\n");
    for (const auto& e : fs::recursive_directory_iterator(cache)) {
        EXPECT_FALSE(e.path().filename().native().starts_with(".qv-part-")) << e.path();
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    }
}

TEST(ExtractSignal, ASignalDuringABlockedReadEndsTheProgramWithoutWaitingForIt) {
    TempDir dir;
    dir.write("tree/big.bin", std::string(std::size_t{2} << 20, 'b'));
    MakeIso(dir / "tree", dir / "plain.iso", {"-rockridge", "on"});

    const ChildRun run =
        SignalChild({(dir / "plain.iso").native(), (dir / "cache").native(), "big.bin", "stall"});

    ASSERT_TRUE(run.started) << "the read never blocked";
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 128 + SIGTERM) << run.output;
    EXPECT_EQ(run.output, "nothing started\n") << "the program waited for the blocked read";
    // The file being written when the read blocked ended with the program.
    for (const auto& e : fs::recursive_directory_iterator(dir / "cache")) {
        EXPECT_FALSE(e.path().filename().native().starts_with(".qv-part-")) << e.path();
        EXPECT_FALSE(e.is_regular_file()) << e.path();
    }
}

} // namespace
