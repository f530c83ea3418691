// The sizes the progress shows are read before the first file through the statFile hook when
// there is one: no source is opened for them, and a source whose facts cannot be read counts 0
// but is still copied, its own open deciding.
#include "copy/CopyEngine.h"
#include "support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Keeps what the engine tells, and what it asked of the hooks, in order.
class RecordingObserver : public CopyObserver {
public:
    void OperationStarted(int files, uint64_t bytes) override {
        events.push_back("started " + std::to_string(files) + " " + std::to_string(bytes));
    }
    void FileStarted(int index, const fs::path&, uint64_t size) override {
        events.push_back("file " + std::to_string(index) + " " + std::to_string(size));
    }
    ReplaceAnswer AskReplace(const fs::path&, const fs::path&) override {
        events.push_back("asked replace");
        return ReplaceAnswer::Cancel;
    }
    ErrorAnswer AskError(const fs::path&, const fs::path&, const std::string& reason) override {
        events.push_back("asked error " + reason);
        return ErrorAnswer::Cancel;
    }
    std::vector<std::string> events;
};

TEST(SizePrepass, SizesComeFromTheStatHookAndAFailedStatCountsNothing) {
    TempDir tmp;
    const fs::path a = tmp.write("src/a.txt", "aaaa");
    const fs::path b = tmp.write("src/b.txt", "bbbbbbbbbb");
    const fs::path c = tmp.write("src/c.txt", std::string(100, 'c'));
    const fs::path sub = tmp.mkdir("src/sub.txt"); // a folder: counts 0, fails as a folder
    const fs::path dst = tmp.mkdir("dst");

    RecordingObserver observer;
    CopyOptions options;
    options.statFile = [&](const fs::path& p, struct stat& st) {
        observer.events.push_back("stat " + p.filename().native());
        if (p == b)
            return EACCES;
        return stat(p.c_str(), &st) == 0 ? 0 : errno;
    };
    options.openFile = [&](const fs::path& p) {
        observer.events.push_back("open " + p.filename().native());
        const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        return fd >= 0 ? fd : -errno;
    };
    const CopyResult r = CopyFilesInto({a, b, sub, c}, dst, observer, options);

    EXPECT_EQ(r.filesCopied, 2);
    // Before the first file, only the stat hook is asked, once a source; then the files start in
    // order with those sizes (sources may be opened ahead of their turn).
    const std::vector<std::string> before{"stat a.txt", "stat b.txt", "stat sub.txt", "stat c.txt",
                                          "started 4 104"};
    ASSERT_GE(observer.events.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(observer.events.begin(),
                                       observer.events.begin() + static_cast<long>(before.size())),
              before);
    std::vector<std::string> files;
    for (const std::string& e : observer.events)
        if (e.starts_with("file "))
            files.push_back(e);
    EXPECT_EQ(files, (std::vector<std::string>{"file 0 4", "file 1 0", "file 2 0"}));
    EXPECT_EQ(observer.events.back(), "asked error Is a directory");
    EXPECT_EQ(ReadFileBytes(dst / "a.txt"), "aaaa");
    EXPECT_EQ(ReadFileBytes(dst / "b.txt"), "bbbbbbbbbb");
    EXPECT_FALSE(fs::exists(dst / "c.txt")); // the error was answered Cancel
}

} // namespace
