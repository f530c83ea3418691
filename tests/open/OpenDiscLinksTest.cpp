#include "actions/CapitalLetters.h"
#include "actions/HelpAndLinks.h"
#include "actions/OpenFiles.h"
#include "launch/ShellOpen.h"
#include "open/Desktop.h"
#include "startup/CheckDisc.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

MessageBoxRequest NotFound(const std::string& capitals) {
    return {"Warning", "File: " + capitals + "\r\n\r\nThe file could not be found",
            MsgIcon::Exclamation, MsgButtons::Ok};
}

// A disc whose links lead to a program and a document beside it and to a program in a folder
// of the user's. The help file and a custom entry name the outside program through its link.
class OpenDiscLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Desktop().WriteRecorder(outside / "tool", "outside");
        disc.Folder("Tools");
        Desktop().WriteRecorder(disc.dir() / "Tools/ontool", "inside");
        disc.File("Shared/common.txt", "shared\n");
        disc.File("Files/later.txt", "later\n");
        Link("../Shared/common.txt", "Files/common.txt");
        Link("../Tools/ontool", "Files/ontool");
        Link(outside / "tool", "Files/tool");
        Link(outside / "tool", "Help.chm");
        Link(outside.path(), "Away"); // a folder off the disc
        // Entries that name a path: a file: URL or an absolute path, off the disc and on it.
        const std::string out = (outside / "tool").native();
        const std::string in = (disc.dir() / "Tools/ontool").native();
        disc.WriteIni(IniWithSections({{0, "Files"}, {8, "Web"}},
                                      "helpname=Help.chm\nshow_custom_items=1\n"
                                      "[ITEM_1]\nname=Tool\nfile=files\\TOOL\n"
                                      "[ITEM_2]\nname=Shared\nfile=Files\\common.txt\n"
                                      "[ITEM_3]\nname=Url\nfile=file://" +
                                          out +
                                          "\n"
                                          "[ITEM_4]\nname=Path\nfile=" +
                                          out +
                                          "\n"
                                          "[ITEM_5]\nname=Url on disc\nfile=FILE://" +
                                          in +
                                          "\n"
                                          "[ITEM_6]\nname=Path on disc\nfile=" +
                                          in + "\n[ITEM_7]\nname=Away\nfile=Away\\tool\n" +
                                          "[ITEM_8]\nname=Up\nfile=..\\" +
                                          outside.path().filename().native() + "\\tool\n"));
        disc.Folder("Web");
        fx.Start(disc);
        fx.Click(fx.form->imgOka[0]);
        Desktop().ClearLaunches();
    }
    void Link(const fs::path& target, const std::string& at) {
        ASSERT_EQ(symlink(target.c_str(), (disc.dir() / at).c_str()), 0) << at;
    }
    void SelectOnly(const std::string& name) {
        FileListControl& list = *fx.form->flbFileList;
        for (int i = 0; i < list.Count(); ++i)
            list.SetSelected(i, list.Name(i) == name);
        ASSERT_EQ(list.SelectedCount(), 1) << name;
    }
    std::vector<MessageBoxRequest> Run(void (*action)(frmMainForm&)) {
        const size_t before = fx.messages.shown.size();
        action(*fx.form);
        return {fx.messages.shown.begin() + static_cast<std::ptrdiff_t>(before),
                fx.messages.shown.end()};
    }
    // Waits for one more document launch, so that any start asked for earlier has been recorded.
    void Barrier() {
        const fs::path barrier = disc.File("barrier.txt", "barrier\n");
        const size_t docs = Desktop().Launches("doc").size();
        ASSERT_GT(ShellOpen(0, barrier.string(), "", "", 1), 32);
        Desktop().WaitForLaunches("doc", docs + 1);
    }

    TempDir outside;
    TestDisc disc;
    FormFixture fx;
};

TEST_F(OpenDiscLinksTest, LinksOnTheDiscOpenAndRun) {
    FileListControl& list = *fx.form->flbFileList;
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Name(0), "common.txt");
    EXPECT_EQ(list.Name(1), "later.txt");
    EXPECT_EQ(list.Name(2), "ontool");

    SelectOnly("common.txt");
    EXPECT_TRUE(Run(OpenSelectedFiles).empty());
    EXPECT_EQ(Desktop().WaitForLaunches("doc", 1).size(), 1u);
    SelectOnly("ontool");
    EXPECT_TRUE(Run(OpenSelectedFiles).empty());
    EXPECT_EQ(Desktop().WaitForLaunches("inside", 1).size(), 1u);

    fx.Click(fx.form->imgOka[8]);
    fx.form->lstCustomEntries->SetSelectedIndex(1);
    EXPECT_TRUE(Run(OpenCustomEntry).empty());
    EXPECT_EQ(Desktop().WaitForLaunches("doc", 2).size(), 2u);
}

TEST_F(OpenDiscLinksTest, AProgramOffTheDiscNeverRuns) {
    // A listed file swapped for a link off the disc before the click is reported as missing.
    const fs::path later = disc.dir() / "Files/later.txt";
    fs::remove(later);
    fs::create_symlink(outside / "tool", later);
    SelectOnly("later.txt");
    EXPECT_EQ(Run(OpenSelectedFiles), std::vector<MessageBoxRequest>{NotFound("LATER.TXT")});

    // So is the custom entry that names the link; the help file leaves the launcher silent.
    fx.Click(fx.form->imgOka[8]);
    fx.form->lstCustomEntries->SetSelectedIndex(0);
    EXPECT_EQ(Run(OpenCustomEntry), std::vector<MessageBoxRequest>{NotFound("FILES\\TOOL")});
    EXPECT_TRUE(Run(ShowHelp).empty());

    // A custom entry and a help file in a folder that is a link off the disc are missing too.
    fx.form->lstCustomEntries->SetSelectedIndex(6);
    EXPECT_EQ(Run(OpenCustomEntry), std::vector<MessageBoxRequest>{NotFound("AWAY\\TOOL")});
    fx.state.HelpFileName = "Away\\tool";
    EXPECT_TRUE(Run(ShowHelp).empty());

    Barrier();
    usleep(100000);
    EXPECT_TRUE(Desktop().Launches("outside").empty());
    EXPECT_EQ(Desktop().TotalLaunches(), 1u); // the barrier only
}

// A file: URL or an absolute path is a path like any other entry: off the disc it is missing and
// never runs; on the disc it opens under the name rule, as a program when it is one.
TEST_F(OpenDiscLinksTest, FileUrlsAndAbsolutePathsStayOnTheDisc) {
    fx.Click(fx.form->imgOka[8]);
    const std::string out = (outside / "tool").native();
    fx.form->lstCustomEntries->SetSelectedIndex(2);
    EXPECT_EQ(Run(OpenCustomEntry),
              std::vector<MessageBoxRequest>{NotFound(CapitalLetters("file://" + out))});
    fx.form->lstCustomEntries->SetSelectedIndex(3);
    EXPECT_EQ(Run(OpenCustomEntry), std::vector<MessageBoxRequest>{NotFound(CapitalLetters(out))});

    fx.form->lstCustomEntries->SetSelectedIndex(4);
    EXPECT_TRUE(Run(OpenCustomEntry).empty());
    EXPECT_EQ(Desktop().WaitForLaunches("inside", 1).size(), 1u);
    fx.form->lstCustomEntries->SetSelectedIndex(5);
    EXPECT_TRUE(Run(OpenCustomEntry).empty());
    EXPECT_EQ(Desktop().WaitForLaunches("inside", 2).size(), 2u);

    Barrier();
    usleep(100000);
    EXPECT_TRUE(Desktop().Launches("outside").empty());
}

// `--check` asks the window's own decision for each custom entry: an entry it reports fails in
// the window with the same text, and an entry it passes opens without a box.
TEST_F(OpenDiscLinksTest, TheCheckJudgesEachCustomEntryAsTheWindowOpensIt) {
    const DiscCheck check = CheckDisc("/opt/qv/QV_Resources", disc.dir().path());
    std::map<std::string, std::string> reported;
    for (const Finding& finding : check.findings)
        if (finding.where.ends_with("] file"))
            reported[finding.where] = finding.text;

    fx.Click(fx.form->imgOka[8]);
    std::vector<int> failing;
    for (int k = 1; k <= 8; ++k) {
        const std::string where = "QV_Resources.ini [ITEM_" + std::to_string(k) + "] file";
        SCOPED_TRACE(where);
        fx.form->lstCustomEntries->SetSelectedIndex(k - 1);
        const std::vector<MessageBoxRequest> shown = Run(OpenCustomEntry);
        const auto found = reported.find(where);
        if (found == reported.end()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        failing.push_back(k);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Warning");
        EXPECT_EQ(shown[0].text, found->second);
    }
    EXPECT_EQ(failing, (std::vector<int>{1, 3, 4, 7, 8}));
    Barrier();
    EXPECT_TRUE(Desktop().Launches("outside").empty());
}

} // namespace
