// Copies are ordinary files of the user, and Retry after an error writes the same file again.

#include "CopyFixture.h"
#include "support/FileModes.h"

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace {

struct ModeCase {
    const char* name;
    mode_t sourceMode;
    std::string content;
    mode_t expected; // under a umask of 027
};

TEST_F(CopyTest, CopiesGetTheUsersModeAndExecuteBitsOnlyForPrograms) {
    const ScopedUmask mask(027);
    const ModeCase cases[] = {
        {"tool", 0555, "#!/bin/sh\necho tool\n", 0750},
        {"prog", 0755, ElfImage(), 0750},
        {"install.sh", 0700, "#!/bin/sh\necho install\n", 0740},
        {"Chapter1.pdf", 0555, "#!/bin/sh\necho not a document\n", 0640},
        {"Slides.ppt", 0755, ElfImage(), 0640},
        {"notes.txt", 0444, "read-only on the disc", 0640},
        {"readme", 0755, "plain text, no program", 0640},
        {"script", 0644, "#!/bin/sh\necho no execute bit\n", 0640},
    };
    std::vector<fs::path> files;
    for (const ModeCase& c : cases) {
        files.push_back(tmp.write(fs::path("src") / c.name, c.content));
        ASSERT_EQ(chmod(files.back().c_str(), c.sourceMode), 0);
    }

    Copy(files, dst);

    EXPECT_TRUE(boxes.shown.empty());
    for (const ModeCase& c : cases) {
        struct stat st;
        ASSERT_EQ(stat((dst / c.name).c_str(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.expected)
            << c.name << std::oct << " got 0" << (st.st_mode & 07777);
        EXPECT_EQ(ReadFileBytes(dst / c.name), c.content) << c.name;
    }
}

// Calls a function when a box with the given title is shown, before answering it.
class BoxesWithAction : public ScriptedMessageBoxService {
public:
    MsgAnswer Show(const MessageBoxRequest& box) override {
        if (box.title == title && action)
            action();
        return ScriptedMessageBoxService::Show(box);
    }
    std::string title;
    std::function<void()> action;
};

// A full destination: the user makes room and answers Retry. The same file is written again
// without a second replace question, and the operation ends as a success.
TEST_F(CopyTest, RetryAfterAFullDiskWritesTheFileWithoutAskingAgain) {
    const fs::path full = tmp.mkdir("full");
    ScopedTmpfs fsys(full, "size=1m");
    std::optional<ScopedFileSizeLimit> limit;
    tmp.write("full/big.bin", "old big");
    if (fsys.ok())
        tmp.write("full/filler.bin", std::string(size_t{700} << 10, 'f'));
    const std::string data(size_t{600} << 10, 'n');
    const fs::path big = tmp.write("src/big.bin", data);
    BoxesWithAction answers;
    answers.answers = {MsgAnswer::Yes, MsgAnswer::Retry};
    answers.title = "Error Copying File";
    answers.action = [&] {
        if (fsys.ok())
            fs::remove(full / "filler.bin");
        else
            limit.reset();
    };
    std::vector<std::string> items{big.native()};
    std::string destination = full.native();
    destination.append(2, '\0');

    if (!fsys.ok())
        limit.emplace(512 << 10);
    ShellCopyFile(JoinNulList(items), destination, &owner, answers);
    limit.reset();

    ASSERT_EQ(answers.shown.size(), 2u);
    EXPECT_EQ(answers.shown[0].title, "Confirm File Replace");
    EXPECT_EQ(answers.shown[1].title, "Error Copying File");
    EXPECT_NE(answers.shown[1].text.find(fsys.ok() ? "No space left on device" : "File too large"),
              std::string::npos)
        << answers.shown[1].text;
    EXPECT_EQ(ReadFileBytes(full / "big.bin"), data);
    ExpectNoLeftovers(full);
}

} // namespace
