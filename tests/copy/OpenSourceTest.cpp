// Sources that are ranges of an open descriptor (CopyOptions::openSource), as files inside a disc
// image are: the same copy, the same errors, nothing half-written.

#include "CopyFixture.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A source "blob/<name>" is the range [offset, offset + size) of the file `blob`; anything else
// is a file of the file system. A failure to open answers `failure`.
struct RangeSources {
    fs::path blob;
    uint64_t offset = 0;
    uint64_t size = 0;
    bool program = false;
    int failure = 0;
    struct timespec mtime {
        1'234'567'890, 0
    };
    int asked = 0;

    bool operator()(const std::string& source, CopySourceData& data, int& err) {
        ++asked;
        if (!source.starts_with(blob.native() + "/")) {
            err = 0;
            return false;
        }
        if (failure != 0) {
            err = failure;
            return false;
        }
        data.fd = open(blob.c_str(), O_RDONLY | O_CLOEXEC);
        if (data.fd < 0) {
            err = errno;
            return false;
        }
        data.offset = offset;
        data.size = size;
        data.mtime = mtime;
        data.program = program;
        return true;
    }
};

std::string Pattern(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return s;
}

TEST_F(CopyTest, ARangeSourceIsCopiedWithItsTimeAndMode) {
    const std::string bytes = Pattern(size_t{3} << 20);
    RangeSources ranges;
    ranges.blob = tmp.write("blob", bytes);
    ranges.offset = 12345;
    ranges.size = (size_t{2} << 20) + 17;
    const fs::path plain = tmp.write("src/plain.txt", "plain");
    CopyOperationHooks hooks;
    hooks.pieceBytes = 256 << 10;
    int pieces = 0;
    hooks.bytesDone = [&](uint64_t) { ++pieces; };
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "program" : "document");
        boxes.shown.clear();
        fs::remove(dst / "inner.bin");
        fs::remove(dst / "plain.txt");
        ranges.program = program;
        hooks.openSource = std::ref(ranges);
        const mode_t old = umask(022);
        Copy({ranges.blob / "inner.bin", plain}, dst, hooks);
        umask(old);

        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(ReadFileBytes(dst / "inner.bin"), bytes.substr(ranges.offset, ranges.size));
        EXPECT_EQ(ReadFileBytes(dst / "plain.txt"), "plain");
        struct stat st {};
        ASSERT_EQ(stat((dst / "inner.bin").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, program ? 0755u : 0644u);
        EXPECT_EQ(st.st_mtim.tv_sec, ranges.mtime.tv_sec);
        ExpectNoLeftovers(dst);
    }
    EXPECT_GE(pieces, 2 * 8);
}

// A range that cannot be read fails into the error window with its reason; Skip leaves nothing,
// and Retry asks for the source again.
TEST_F(CopyTest, ARangeSourceThatFailsShowsItsReason) {
    struct Case {
        const char* what;
        uint64_t size; // of the range, from offset 0 of a 1000-byte file
        int failure;   // the answer of openSource
        const char* reason;
    };
    const Case cases[] = {
        {"data that ends before the range", 5000, 0, "Input/output error"},
        {"a source that cannot be opened", 10, EACCES, "Permission denied"},
        {"a source that is not there", 10, ENOENT, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const MsgAnswer answer : {MsgAnswer::Skip, MsgAnswer::Retry}) {
            boxes.shown.clear();
            fs::remove(dst / "inner.bin");
            RangeSources ranges;
            ranges.blob = tmp.write("blob", std::string(1000, 'b'));
            ranges.size = c.size;
            ranges.failure = c.failure;
            boxes.answers = {answer, MsgAnswer::Skip};
            CopyOperationHooks hooks;
            hooks.openSource = std::ref(ranges);
            hooks.pieceBytes = 300;

            Copy({ranges.blob / "inner.bin"}, dst, hooks);

            const auto errors = BoxesTitled("Error Copying File");
            ASSERT_EQ(errors.size(), answer == MsgAnswer::Retry ? 2u : 1u);
            EXPECT_NE(errors[0].text.find(c.reason), std::string::npos) << errors[0].text;
            EXPECT_NE(errors[0].text.find("\"inner.bin\""), std::string::npos);
            EXPECT_TRUE(OperationFailedShown());
            EXPECT_FALSE(fs::exists(dst / "inner.bin"));
            // Once for the sizes, once for each attempt.
            EXPECT_EQ(ranges.asked, answer == MsgAnswer::Retry ? 3 : 2);
            ExpectNoLeftovers(dst);
        }
    }
}

// A range of the target file itself is no same-file case: the new data replaces the old file.
TEST_F(CopyTest, ARangeSourceReplacesAfterTheQuestion) {
    RangeSources ranges;
    ranges.blob = tmp.write("blob", "0123456789");
    ranges.offset = 2;
    ranges.size = 5;
    tmp.write("dst/inner.bin", "old");
    CopyOperationHooks hooks;
    hooks.openSource = std::ref(ranges);
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        boxes.shown.clear();
        boxes.answers = {answer};
        Copy({ranges.blob / "inner.bin"}, dst, hooks);
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0].title, "Confirm File Replace");
        EXPECT_EQ(ReadFileBytes(dst / "inner.bin"), answer == MsgAnswer::Yes ? "23456" : "old");
        ExpectNoLeftovers(dst);
    }
}

} // namespace
