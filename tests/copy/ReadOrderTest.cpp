// The sources are read in the order their data lies on the disc, here files inside one image
// file at known offsets. A replace question comes in list order all the same: after every file
// before it in the list, and before every file after it.

#include "copy/CopyEngine.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RecordingObserver : public CopyObserver {
public:
    explicit RecordingObserver(std::vector<ReplaceAnswer> answers) : answers_(std::move(answers)) {}
    void FileStarted(int, const fs::path& source, uint64_t) override {
        events.push_back(source.filename().native());
    }
    ReplaceAnswer AskReplace(const fs::path& source, const fs::path&) override {
        events.push_back("ask " + source.filename().native());
        if (answers_.empty())
            return ReplaceAnswer::Cancel;
        const ReplaceAnswer a = answers_.front();
        answers_.erase(answers_.begin());
        return a;
    }
    ErrorAnswer AskError(const fs::path& s, const fs::path&, const std::string& reason) override {
        events.push_back("error " + s.filename().native() + ": " + reason);
        return ErrorAnswer::Cancel;
    }
    std::vector<std::string> events;

private:
    std::vector<ReplaceAnswer> answers_;
};

struct OrderCase {
    const char* name;
    std::vector<ReplaceAnswer> answers;
    std::vector<std::string> events;
    std::vector<std::string> copied; // what the destination holds new data of
};

class ReadOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(ReadOrderTest, FilesAreReadInDiscOrderAndQuestionsComeInListOrder) {
    const OrderCase& c = GetParam();
    TempDir tmp;
    // The list order, with where each file's data lies in the image.
    const std::vector<std::pair<std::string, uint64_t>> list{
        {"a.doc", 40000}, {"b.doc", 10000}, {"c.doc", 30000}, {"d.doc", 0}, {"e.doc", 20000}};
    std::string image(50000, '\0');
    std::map<std::string, std::pair<uint64_t, std::string>> inImage;
    std::vector<fs::path> sources;
    for (const auto& [name, offset] : list) {
        const std::string data = "data of " + name;
        image.replace(offset, data.size(), data);
        inImage[name] = {offset, data};
        sources.push_back(fs::path("/disc/folder") / name);
    }
    const fs::path imageFile = tmp.write("disc.iso", image);
    const fs::path dst = tmp.mkdir("dst");
    tmp.write("dst/c.doc", "old c");
    tmp.write("dst/e.doc", "old e");

    CopyOptions options;
    options.readInDiscOrder = true;
    options.openSource = [&](const fs::path& p, CopySourceData& data, int&) {
        const auto& [offset, bytes] = inImage.at(p.filename().native());
        data.fd = open(imageFile.c_str(), O_RDONLY | O_CLOEXEC);
        data.offset = offset;
        data.size = bytes.size();
        return true;
    };
    RecordingObserver observer(c.answers);
    CopyFilesInto(sources, dst, observer, options);

    EXPECT_EQ(observer.events, c.events);
    for (const auto& [name, place] : inImage) {
        const bool copied = std::find(c.copied.begin(), c.copied.end(), name) != c.copied.end();
        if (copied)
            EXPECT_EQ(ReadFileBytes(dst / name), place.second) << name;
        else if (name == "c.doc" || name == "e.doc")
            EXPECT_EQ(ReadFileBytes(dst / name), "old " + name.substr(0, 1)) << name;
        else
            EXPECT_FALSE(fs::exists(dst / name)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ReadOrderTest,
    ::testing::Values(
        // a and b lie before the first question; c starts its part of the list, d follows by
        // its place; e starts the last part.
        OrderCase{"YesToBoth",
                  {ReplaceAnswer::Yes, ReplaceAnswer::Yes},
                  {"b.doc", "a.doc", "c.doc", "ask c.doc", "d.doc", "e.doc", "ask e.doc"},
                  {"a.doc", "b.doc", "c.doc", "d.doc", "e.doc"}},
        // Yes to all: no more questions, and e is still read at its turn.
        OrderCase{"YesToAll",
                  {ReplaceAnswer::YesToAll},
                  {"b.doc", "a.doc", "c.doc", "ask c.doc", "d.doc", "e.doc"},
                  {"a.doc", "b.doc", "c.doc", "d.doc", "e.doc"}},
        // A Cancel at the first question leaves exactly the files before it in the list.
        OrderCase{"Cancel",
                  {ReplaceAnswer::Cancel},
                  {"b.doc", "a.doc", "c.doc", "ask c.doc"},
                  {"a.doc", "b.doc"}},
        OrderCase{"NoThenCancel",
                  {ReplaceAnswer::No, ReplaceAnswer::Cancel},
                  {"b.doc", "a.doc", "c.doc", "ask c.doc", "d.doc", "e.doc", "ask e.doc"},
                  {"a.doc", "b.doc", "d.doc"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Files of a folder, written to the disk so that the file system knows where their data lies:
// whatever that order, the questions keep their places in the list and every file arrives.
TEST(ReadOrderFolder, FilesWhoseDataHasAPlaceArriveWithTheQuestionsInListOrder) {
    TempDir tmp;
    std::vector<fs::path> sources;
    for (const char* name : {"a.doc", "b.doc", "c.doc", "d.doc", "e.doc"}) {
        sources.push_back(tmp.write(fs::path("src") / name, std::string("data of ") + name));
        const int fd = open(sources.back().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(fsync(fd), 0);
        close(fd);
    }
    const fs::path dst = tmp.mkdir("dst");
    tmp.write("dst/c.doc", "old c");
    tmp.write("dst/e.doc", "old e");

    RecordingObserver observer({ReplaceAnswer::Yes, ReplaceAnswer::Yes});
    CopyOptions options;
    options.readInDiscOrder = true;
    const CopyResult r = CopyFilesInto(sources, dst, observer, options);

    EXPECT_EQ(r.filesCopied, 5);
    const std::vector<std::string> tail{"c.doc", "ask c.doc", "d.doc", "e.doc", "ask e.doc"};
    ASSERT_EQ(observer.events.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(observer.events.begin() + 2, observer.events.end()), tail);
    EXPECT_EQ((std::set<std::string>{observer.events[0], observer.events[1]}),
              (std::set<std::string>{"a.doc", "b.doc"}));
    for (const fs::path& s : sources)
        EXPECT_EQ(ReadFileBytes(dst / s.filename()), "data of " + s.filename().native());
}

} // namespace
