#include "actions/CopySelectedFiles.h"
#include "support/TestDisc.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A file listed from the disc that becomes a link off the disc before it is copied: it fails as
// a missing file would, and nothing of what it leads to is read or written.
TEST(CopyDiscLinks, ALinkOffTheDiscIsNeverCopied) {
    TempDir outside;
    TempDir dest;
    outside.write("secret", "secret");
    TestDisc disc;
    disc.File("Files/a.txt", "a");
    disc.File("Files/b.txt", "b");
    disc.File("Shared/common.txt", "common");
    ASSERT_EQ(symlink("../Shared/common.txt", (disc.dir() / "Files/common.txt").c_str()), 0);
    disc.WriteIni(IniWithSections({{0, "Files"}}));
    FormFixture fx;
    fx.Start(disc);
    fx.Click(fx.form->imgOka[0]);
    FileListControl& list = *fx.form->flbFileList;
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < list.Count(); ++i)
        list.SetSelected(i, true);

    fs::remove(disc.dir() / "Files/b.txt");
    fs::create_symlink(outside / "secret", disc.dir() / "Files/b.txt");
    fx.messages.shown.clear();
    fx.messages.answers = {MsgAnswer::Skip};
    QWidget owner;
    CopySelectedFiles(*fx.form, dest.path().native(), &owner);

    ASSERT_EQ(fx.messages.shown.size(), 2u);
    EXPECT_EQ(fx.messages.shown[0].title, "Error Copying File");
    EXPECT_EQ(fx.messages.shown[0].buttons, MsgButtons::SkipRetryCancel);
    EXPECT_NE(fx.messages.shown[0].text.find("\"b.txt\""), std::string::npos);
    EXPECT_NE(fx.messages.shown[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(fx.messages.shown[1].text, "Operation Failed");
    // The link that stays on the disc is copied as the file it leads to.
    std::vector<std::string> copied;
    for (const auto& e : fs::directory_iterator(dest.path()))
        copied.push_back(e.path().filename().native());
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"a.txt", "common.txt"}));
    EXPECT_EQ(ReadFileBytes(dest / "common.txt"), "common");
}

} // namespace
