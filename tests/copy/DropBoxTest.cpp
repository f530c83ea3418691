// A destination folder the user may write into but not read (mode 0300, a "drop box"): the copy
// reaches it by its path and still makes what it wrote durable.
#include "copy/CopyEngine.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CountingObserver : public CopyObserver {
public:
    ReplaceAnswer AskReplace(const fs::path&, const fs::path&) override {
        ++questions;
        return ReplaceAnswer::Cancel;
    }
    ErrorAnswer AskError(const fs::path&, const fs::path&, const std::string& reason) override {
        ++questions;
        lastError = reason;
        return ErrorAnswer::Cancel;
    }
    int questions = 0;
    std::string lastError;
};

// Copies into the drop box as a user who owns it but may not read it: for root, a child process
// that becomes an ordinary user (root itself may read every folder). Returns how many files the
// copy says it copied, or -1 when it asked anything.
int CopyAsOwner(const std::vector<fs::path>& sources, const fs::path& drop) {
    const auto copy = [&] {
        CountingObserver observer;
        CopyOptions options;
        options.pieceBytes = 4096;
        const CopyResult r = CopyFilesInto(sources, drop, observer, options);
        if (observer.questions > 0) {
            ADD_FAILURE() << "asked: " << observer.lastError;
            return -1;
        }
        return r.filesCopied;
    };
    if (geteuid() != 0)
        return copy();
    constexpr uid_t kNobody = 65534;
    EXPECT_EQ(chown(drop.c_str(), kNobody, kNobody), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(100);
        const int copied = copy();
        _exit(copied < 0 ? 101 : copied);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) < 100 ? WEXITSTATUS(status) : -1;
}

TEST(DropBoxFolder, TakesCopiesThoughItCannotBeRead) {
    TempDir tmp;
    ASSERT_EQ(chmod(tmp.path().c_str(), 0755), 0); // the ordinary user reaches the sources
    const std::string big(20000, 'b');
    const fs::path a = tmp.write("src/a.txt", "a\n");
    const fs::path b = tmp.write("src/b.bin", big);
    const fs::path drop = tmp.mkdir("drop");
    ASSERT_EQ(chmod(drop.c_str(), 0300), 0);

    EXPECT_EQ(CopyAsOwner({a, b}, drop), 2);

    ASSERT_EQ(chmod(drop.c_str(), 0700), 0);
    EXPECT_EQ(ReadFileBytes(drop / "a.txt"), "a\n");
    EXPECT_EQ(ReadFileBytes(drop / "b.bin"), big);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(drop))
        ++entries;
    EXPECT_EQ(entries, 2u); // no temporary file left behind
}

} // namespace
