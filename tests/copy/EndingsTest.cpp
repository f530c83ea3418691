// Endings that must leave nothing half-written: a signal to end the program in the middle of a
// file (on a child process), a file-size limit, the destination folder swapped for a link while
// a file is written, and leftovers of an earlier run.

#include "CopyFixture.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Pattern(size_t n, char seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(seed + static_cast<char>(i * 13 % 241));
    return s;
}

// The copy_child helper program run as a child process: its fd 3 tells when it is under way,
// its standard output lists the boxes it showed.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        std::vector<std::string> all{QV_HELPER_COPY_CHILD};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int ready[2], out[2];
        if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ready[1], 3);
            dup2(out[1], 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(ready[1]);
        close(out[1]);
        ready_ = ready[0];
        out_ = out[0];
    }
    ~Child() {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {ready_, out_})
            if (fd >= 0)
                close(fd);
    }
    bool started() const { return pid_ > 0; }
    // Waits (ten seconds at most) until the child says it is under way.
    bool WaitReady() {
        pollfd p{ready_, POLLIN, 0};
        char byte;
        return poll(&p, 1, 10000) == 1 && read(ready_, &byte, 1) == 1;
    }
    void Signal(int signo) { kill(pid_, signo); }
    // Reads the child's output to its end and returns its wait status.
    int Wait() {
        char buf[4096];
        ssize_t n;
        while ((n = read(out_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                output.append(buf, static_cast<size_t>(n));
        int status = 0;
        waitpid(pid_, &status, 0);
        waited_ = true;
        return status;
    }
    std::string output;

private:
    pid_t pid_ = -1;
    int ready_ = -1;
    int out_ = -1;
    bool waited_ = false;
};

// A large source whose copy takes long enough to be interrupted: sparse beyond its first bytes.
fs::path WriteLargeSource(const TempDir& tmp, const std::string& rel, uint64_t size) {
    const fs::path p = tmp.write(rel, Pattern(4096, 'L'));
    fs::resize_file(p, size);
    return p;
}

struct SignalCase {
    const char* name;
    int signo;
    const char* mode; // copy_child's mode
    bool oldThere;    // an old file of the large file's name waits at the destination
};

class SignalTest : public CopyTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, ASignalCancelsTheCopyAndEndsWithNothingLeft) {
    const SignalCase& c = GetParam();
    const fs::path large = WriteLargeSource(tmp, "src/large.bin", uint64_t{256} << 20);
    const fs::path later = tmp.write("src/later.txt", "later");
    tmp.write("dst/keep.txt", "kept as it was");
    std::vector<std::string> before{"keep.txt"};
    if (c.oldThere) {
        tmp.write("dst/large.bin", "old large");
        before.push_back("large.bin");
        std::sort(before.begin(), before.end());
    }

    Child child({c.mode, dst.native(), large.native(), later.native()});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.WaitReady()) << "the copy never got under way";
    child.Signal(c.signo);
    const int status = child.Wait();

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signo);
    // The copy was cancelled and said so, rather than cut off.
    EXPECT_NE(child.output.find("QV_Resources: Operation Failed"), std::string::npos)
        << child.output;
    EXPECT_EQ(Entries(dst), before);
    EXPECT_EQ(ReadFileBytes(dst / "keep.txt"), "kept as it was");
    if (c.oldThere) {
        EXPECT_EQ(ReadFileBytes(dst / "large.bin"), "old large");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, SignalTest,
    ::testing::Values(SignalCase{"TermReplacing", SIGTERM, "copy", true},
                      SignalCase{"TermNamedTempReplacing", SIGTERM, "copy-named", true},
                      SignalCase{"IntNew", SIGINT, "copy", false},
                      SignalCase{"HupNamedTempNew", SIGHUP, "copy-named", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal while a read of the disc blocks: the program ends at once all the same, with the copy
// cancelled and nothing of it at the destination; the blocked copying thread ends with it.
TEST_F(CopyTest, ASignalDuringABlockedReadEndsTheProgramWithoutWaitingForIt) {
    const fs::path large = tmp.write("src/large.bin", Pattern(size_t{2} << 20, 'S'));
    tmp.write("dst/large.bin", "old large"); // replaced: the child answers Yes

    Child child({"stall", dst.native(), large.native()});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.WaitReady()) << "the read never started";
    child.Signal(SIGTERM);
    const int status = child.Wait();

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_NE(child.output.find("QV_Resources: Operation Failed"), std::string::npos)
        << child.output;
    EXPECT_EQ(child.output.find("the blocked read returned"), std::string::npos)
        << "the program waited for the blocked read";
    EXPECT_EQ(Entries(dst), std::vector<std::string>{"large.bin"});
    EXPECT_EQ(ReadFileBytes(dst / "large.bin"), "old large");
}

TEST_F(CopyTest, ASignalWithNoCopyRunningEndsTheProgramThroughItsEventLoop) {
    Child child({"idle", dst.native()});
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.WaitReady());
    child.Signal(SIGTERM);
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM);
    EXPECT_EQ(child.output, "");
}

TEST_F(CopyTest, AWritePastTheFileSizeLimitIsAnErrorNotTheEndOfTheProgram) {
    const fs::path big = tmp.write("src/big.bin", Pattern(size_t{3} << 20, 'z'));
    tmp.write("dst/big.bin", "old big");

    Child child({"limit", dst.native(), big.native()});
    ASSERT_TRUE(child.started());
    const int status = child.Wait();

    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(child.output.find("Error Copying File: Cannot copy \"big.bin\": File too large"),
              std::string::npos)
        << child.output;
    EXPECT_NE(child.output.find("QV_Resources: Operation Failed"), std::string::npos);
    EXPECT_EQ(Entries(dst), std::vector<std::string>{"big.bin"});
    EXPECT_EQ(ReadFileBytes(dst / "big.bin"), "old big");
}

// The destination folder is renamed and a link to another folder put in its place while the
// first file is being written. Everything still goes into the folder the copy opened; nothing
// reaches the folder behind the link.
TEST_F(CopyTest, ADestinationSwappedForALinkMidCopyRedirectsNothing) {
    const std::string bigData = Pattern(size_t{6} << 20, 'n');
    const fs::path big = tmp.write("src/big.bin", bigData);
    const fs::path small = tmp.write("src/small.txt", "new small");
    tmp.write("dst/big.bin", "old big in the destination");
    const fs::path decoy = tmp.mkdir("decoy");
    tmp.write("decoy/big.bin", "decoy big");
    tmp.write("decoy/small.txt", "decoy small");
    const fs::path moved = tmp / "moved";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "hidden temporary names" : "unnamed temporary files");
        boxes.shown.clear();
        bool swapped = false;
        CopyOperationHooks hooks;
        hooks.pieceBytes = 1 << 20;
        hooks.namedTempFiles = named;
        hooks.bytesDone = [&](uint64_t) {
            if (swapped)
                return;
            swapped = true;
            fs::rename(dst, moved);
            fs::create_directory_symlink(decoy, dst);
        };

        Copy({big, small}, dst, hooks);

        ASSERT_TRUE(swapped);
        EXPECT_EQ(BoxesTitled("Confirm File Replace").size(), 1u); // asked before the swap
        EXPECT_TRUE(BoxesTitled("Error Copying File").empty());
        EXPECT_FALSE(OperationFailedShown());
        EXPECT_EQ(Entries(decoy), (std::vector<std::string>{"big.bin", "small.txt"}));
        EXPECT_EQ(ReadFileBytes(decoy / "big.bin"), "decoy big");
        EXPECT_EQ(ReadFileBytes(decoy / "small.txt"), "decoy small");
        EXPECT_EQ(Entries(moved), (std::vector<std::string>{"big.bin", "small.txt"}));
        EXPECT_EQ(ReadFileBytes(moved / "big.bin"), bigData);
        EXPECT_EQ(ReadFileBytes(moved / "small.txt"), "new small");
        // Back as before for the next round.
        fs::remove(dst);
        fs::remove(moved / "small.txt");
        tmp.write("moved/big.bin", "old big in the destination");
        fs::rename(moved, dst);
    }
}

// Files a copy finds at its destination when it starts: only our own old, unlocked temporary
// files are removed.
TEST_F(CopyTest, LeftoversOfAnEarlierCopyAreRemovedAndNothingElse) {
    struct Entry {
        const char* name;
        int minutesOld;
        bool locked; // held by a copy that is writing it
        bool link;
        bool removed;
    };
    const Entry entries[] = {
        {".qvcopy-a1b2c3d4e5f6.part", 10, false, false, true},
        {".qvcopy-zzzzzzzzzzzz.part", 60 * 24, false, false, true},
        {".qvcopy-fresh0000000.part", 0, false, false, false},
        {".qvcopy-locked000000.part", 10, true, false, false},
        {".qvcopy-alink0000000.part", 10, false, true, false},
        {".qvcopy-short.part", 10, false, false, false},
        {".qvcopy-UPPERCASE000.part", 10, false, false, false},
        {"notes.part", 10, false, false, false},
        {"qvcopy-a1b2c3d4e5f6.part", 10, false, false, false},
    };
    const fs::path target = tmp.write("elsewhere/target.txt", "target");
    std::vector<int> locks;
    for (const Entry& e : entries) {
        const fs::path p = dst / e.name;
        if (e.link) {
            fs::create_symlink(target, p);
            continue;
        }
        tmp.write(fs::path("dst") / e.name, "partial");
        const auto when = fs::file_time_type::clock::now() - std::chrono::minutes(e.minutesOld);
        fs::last_write_time(p, when);
        if (e.locked) {
            const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(flock(fd, LOCK_EX), 0);
            locks.push_back(fd);
        }
    }
    const fs::path a = tmp.write("src/a.txt", "a");

    Copy({a}, dst);

    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFileBytes(dst / "a.txt"), "a");
    for (const Entry& e : entries)
        EXPECT_EQ(fs::symlink_status(dst / e.name).type() == fs::file_type::not_found, e.removed)
            << e.name;
    EXPECT_EQ(ReadFileBytes(target), "target");
    for (const int fd : locks)
        close(fd);
}

} // namespace
