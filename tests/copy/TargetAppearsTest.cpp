// A target that appears in the destination after the copy has read the folder (made by another
// program meanwhile, or by this copy for an earlier source of the same name) is asked about as
// one that was there from the start, and kept when the answer is No.
#include "copy/CopyEngine.h"
#include "support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Makes the target of a file just before that file starts, and answers every replace question
// with `answer`, keeping the names asked about.
class AppearingObserver : public CopyObserver {
public:
    void FileStarted(int index, const fs::path& source, uint64_t) override {
        current = index;
        events.push_back("start " + std::to_string(index));
        if (index == appearBefore)
            std::ofstream(dest / source.filename()) << "appeared";
    }
    ReplaceAnswer AskReplace(const fs::path& source, const fs::path& target) override {
        asked.push_back(source.filename().native() + " -> " + target.native());
        events.push_back("ask " + std::to_string(current));
        return answer;
    }
    void BytesDone(uint64_t, uint64_t) override {
        events.push_back("bytes " + std::to_string(current));
    }
    ErrorAnswer AskError(const fs::path&, const fs::path&, const std::string& reason) override {
        errors.push_back(reason);
        return ErrorAnswer::Cancel;
    }
    fs::path dest;
    int appearBefore = -1;
    ReplaceAnswer answer = ReplaceAnswer::No;
    std::vector<std::string> asked;
    std::vector<std::string> errors;
    int current = -1;
    std::vector<std::string> events;
};

struct AppearCase {
    const char* name;
    bool sameNameTwice; // the third source has the name of the first (no file made meanwhile)
    ReplaceAnswer answer;
    bool unnamed;         // temporary files without a name
    const char* expected; // what the asked-about target holds at the end
};

class TargetAppearsTest : public ::testing::TestWithParam<AppearCase> {};

TEST_P(TargetAppearsTest, IsAskedAboutBeforeItIsReplaced) {
    const AppearCase& c = GetParam();
    TempDir tmp;
    const fs::path a = tmp.write("src/a.txt", "first a");
    const fs::path b = tmp.write("src/b.txt", "new b");
    const fs::path again = tmp.write("other/a.txt", "second a");
    const fs::path c3 = tmp.write("src/c.txt", "new c");
    const fs::path dst = tmp.mkdir("dst");
    tmp.write("dst/old.txt", "old"); // the folder is not empty when it is read

    AppearingObserver observer;
    observer.dest = dst;
    observer.answer = c.answer;
    if (!c.sameNameTwice)
        observer.appearBefore = 1; // b.txt appears once the copy has read the folder
    CopyOptions options;
    options.unnamedTempFiles = c.unnamed;
    const CopyResult r =
        CopyFilesInto({a, b, c.sameNameTwice ? again : c3}, dst, observer, options);

    const std::string target = c.sameNameTwice ? "a.txt" : "b.txt";
    EXPECT_EQ(observer.asked, std::vector<std::string>{target + " -> " + (dst / target).native()});
    EXPECT_TRUE(observer.errors.empty());
    if (c.sameNameTwice) {
        // The name this copy gave is known: the question comes before any of the data.
        std::vector<std::string> expected{"start 2", "ask 2"};
        if (c.answer != ReplaceAnswer::No)
            expected.push_back("bytes 2");
        EXPECT_EQ(
            std::vector<std::string>(observer.events.end() - static_cast<long>(expected.size()),
                                     observer.events.end()),
            expected);
    }
    EXPECT_EQ(ReadFileBytes(dst / target), c.expected);
    EXPECT_EQ(r.filesCopied, c.answer == ReplaceAnswer::No ? 2 : 3);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dst))
        ++entries;
    EXPECT_EQ(entries, c.sameNameTwice ? 3u : 4u); // no temporary file left behind
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetAppearsTest,
    ::testing::Values(
        AppearCase{"MadeMeanwhileKept", false, ReplaceAnswer::No, true, "appeared"},
        AppearCase{"MadeMeanwhileReplaced", false, ReplaceAnswer::Yes, true, "new b"},
        AppearCase{"MadeMeanwhileNamedTemp", false, ReplaceAnswer::No, false, "appeared"},
        AppearCase{"SameNameTwiceKept", true, ReplaceAnswer::No, true, "first a"},
        AppearCase{"SameNameTwiceReplaced", true, ReplaceAnswer::Yes, true, "second a"},
        AppearCase{"SameNameTwiceNamedTemp", true, ReplaceAnswer::No, false, "first a"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
