// Many small files, whose data is written ahead on a second thread: the copy still goes in the
// files' order as seen from outside. A question about a file comes when every file before it is
// in place and none after it; a failure is asked about in its turn; a cancel leaves no file after
// the one where it came, and nothing half-written anywhere.
#include "copy/CopyAhead.h"
#include "CopyFixture.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <fstream>

namespace {

std::string NameOf(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    return name;
}

// What the destination holds of the files 0..count-1, as a string of '+' (there) and '.'.
std::string Present(const fs::path& dst, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += fs::exists(dst / NameOf(i)) ? '+' : '.';
    return s;
}

// Keeps, for every question, which files were in place when it was asked.
class OrderObserver : public CopyObserver {
public:
    void FileEnded(int filesDone) override {
        if (filesDone == cancelAfter)
            cancel = true;
    }
    bool CancelRequested() override { return cancel; }
    ReplaceAnswer AskReplace(const fs::path& source, const fs::path&) override {
        asked.push_back("replace " + source.filename().native() + " " + Present(dst, count));
        return ReplaceAnswer::Yes;
    }
    ErrorAnswer AskError(const fs::path& source, const fs::path&, const std::string&) override {
        asked.push_back("error " + source.filename().native() + " " + Present(dst, count));
        return errorAnswer;
    }
    fs::path dst;
    int count = 0;
    int cancelAfter = -1;
    bool cancel = false;
    ErrorAnswer errorAnswer = ErrorAnswer::Skip;
    std::vector<std::string> asked;
};

class CopyAheadTest : public CopyTest {
protected:
    std::vector<fs::path> Sources(int count) {
        std::vector<fs::path> v;
        for (int i = 0; i < count; ++i)
            v.push_back(tmp.write("src/" + NameOf(i), "data of " + NameOf(i)));
        observer.dst = dst;
        observer.count = count;
        return v;
    }
    OrderObserver observer;
};

TEST_F(CopyAheadTest, AReplaceQuestionComesWithEveryEarlierFileInPlaceAndNoLaterOne) {
    const auto sources = Sources(40);
    tmp.write("dst/" + NameOf(25), "old");
    const CopyResult r = CopyFilesInto(sources, dst, observer);
    EXPECT_EQ(observer.asked, std::vector<std::string>{"replace f025.txt " + std::string(25, '+') +
                                                       "+" + std::string(14, '.')});
    EXPECT_EQ(r.filesCopied, 40);
    EXPECT_FALSE(r.anyOperationsAborted);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(ReadFileBytes(dst / NameOf(i)), "data of " + NameOf(i)) << i;
    ExpectNoLeftovers(dst);
}

struct FailureCase {
    const char* name;
    ErrorAnswer answer;
    int copied;          // files copied in the end
    const char* present; // which of the 12 files are there in the end
};

class CopyAheadFailureTest : public CopyAheadTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CopyAheadFailureTest, AFailureIsAskedAboutInItsTurn) {
    const FailureCase& c = GetParam();
    auto sources = Sources(12);
    // The sixth file is larger than this process may write: its data fails on the writing
    // thread, then again when it is copied in its turn, and that failure is asked about.
    tmp.write("src/" + NameOf(5), std::string(200, 'x'));
    const ScopedFileSizeLimit limit(100);
    observer.errorAnswer = c.answer;
    const CopyResult r = CopyFilesInto(sources, dst, observer);
    EXPECT_EQ(observer.asked, std::vector<std::string>{"error f005.txt +++++......."});
    EXPECT_EQ(r.filesCopied, c.copied);
    EXPECT_TRUE(r.anyOperationsAborted);
    EXPECT_EQ(Present(dst, 12), c.present);
    ExpectNoLeftovers(dst);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CopyAheadFailureTest,
    ::testing::Values(FailureCase{"Skip", ErrorAnswer::Skip, 11, "+++++.++++++"},
                      FailureCase{"Cancel", ErrorAnswer::Cancel, 5, "+++++......."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyAheadTest, ACancelLeavesNoLaterFileThoughItsDataWasWritten) {
    const auto sources = Sources(60);
    observer.cancelAfter = 7; // asked for once the seventh file has ended
    const CopyResult r = CopyFilesInto(sources, dst, observer);
    EXPECT_EQ(r.filesCopied, 7);
    EXPECT_TRUE(r.anyOperationsAborted);
    EXPECT_EQ(Present(dst, 60), std::string(7, '+') + std::string(53, '.'));
    EXPECT_EQ(Entries(dst).size(), 7u); // nothing else, hidden or not
}

TEST_F(CopyAheadTest, ProgressCountsEveryByteInFileOrder) {
    const auto sources = Sources(50);
    struct Progress : OrderObserver {
        void FileStarted(int index, const fs::path&, uint64_t size) override {
            order.push_back(index);
            sizes += size;
        }
        void BytesDone(uint64_t, uint64_t all) override { last = all; }
        std::vector<int> order;
        uint64_t sizes = 0;
        uint64_t last = 0;
    } progress;
    const CopyResult r = CopyFilesInto(sources, dst, progress);
    EXPECT_EQ(r.filesCopied, 50);
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i)
        expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(progress.order, expected);
    EXPECT_EQ(progress.last, progress.sizes);
    EXPECT_EQ(progress.sizes, 50u * std::string("data of f000.txt").size());
}

// The writing thread hears no cancel, so it copies no more than a source held when it was opened:
// one that has grown since (or never ends) is given back, to be copied where a cancel is heard.
TEST_F(CopyAheadTest, TheWritingThreadGivesBackASourceThatGrewSinceItWasOpened) {
    for (const bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "grows" : "stays");
        const fs::path source = tmp.write(grows ? "src/grows" : "src/stays", std::string(100, 'a'));
        CopyAhead::File f;
        f.source.reset(open(source.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(f.source.ok());
        ASSERT_EQ(fstat(f.source.get(), &f.st), 0);
        f.mode = 0666;
        if (grows)
            std::ofstream(source, std::ios::app) << std::string(50000, 'b');
        const FileDescriptor dir(open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dir.ok());
        CopyTempSupport support;
        CopyAhead ahead(dir.get(), support, 4096);
        ASSERT_TRUE(ahead.Start());
        ahead.Hand(std::move(f));
        CopyAhead::File& written = ahead.Oldest();
        if (grows) {
            EXPECT_EQ(written.tmp, nullptr);
            EXPECT_EQ(written.err, ECANCELED);
            EXPECT_LE(written.bytes, 100u + 4096u);
        } else {
            ASSERT_NE(written.tmp, nullptr);
            EXPECT_EQ(written.bytes, 100u);
        }
        ahead.Drop();
    }
    ExpectNoLeftovers(dst);
}

} // namespace
