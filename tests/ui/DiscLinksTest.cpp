#include "controls/Geometry.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Links on a disc, as files and as chapter folders, some staying on the disc and some leading
// off it into a folder of the user's.
class DiscLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        outside.write("secret", "secret");
        outside.write("Folder/private.txt", "private");
        disc.File("Shared/common.pdf");
        disc.File("Shared/Deep/deeper.pdf");
        disc.File("Sec/Chapter 1/a.pdf");
        disc.File("Flat/plain.pdf");
        Link("../../Shared/common.pdf", "Sec/Chapter 1/common.pdf");
        Link(outside / "secret", "Sec/Chapter 1/secret.pdf");
        Link("../Shared", "Sec/Linked");
        Link(outside / "Folder", "Sec/Escape");
        Link("../../Shared/Deep", "Sec/Chapter 1/DeepLink"); // makes Chapter 1 an outline
        Link("hop", "Flat/chain.pdf");                       // leaves at the second level
        Link(outside / "secret", "Flat/hop");
        Link("../Shared/common.pdf", "Flat/common.pdf");
        // Section folders that are links themselves: one to a folder of the disc, one off it.
        outside.write("Away/Chapter 1/away.pdf", "away");
        outside.write("Away/loose.pdf", "loose");
        Link("Shared", "OnDisc");
        Link(outside / "Away", "Outside");
        disc.WriteIni(IniWithSections({{0, "Sec"}, {1, "Flat"}, {2, "OnDisc"}, {3, "Outside"}}));
        fx.Start(disc);
    }
    void Link(const fs::path& target, const std::string& at) {
        ASSERT_EQ(symlink(target.c_str(), (disc.dir() / at).c_str()), 0) << at;
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (int i = 0; i < fx.form->flbFileList->Count(); ++i)
            names.emplace_back(fx.form->flbFileList->Name(i));
        return names;
    }
    template <class Control> static std::vector<std::string> Texts(const Control* c) {
        std::vector<std::string> texts;
        for (int i = 0; i < c->Count(); ++i)
            texts.push_back(c->Text(i));
        return texts;
    }

    TempDir outside;
    TestDisc disc;
    FormFixture fx;
};

TEST_F(DiscLinksTest, ChaptersAndFilesLinkedOffTheDiscAreNotListed) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[0]);
    EXPECT_EQ(Texts(f.cmbChapterSelect), (std::vector<std::string>{"Chapter 1", "Linked"}));

    // Chapter 1 has one sub-folder, a link that stays on the disc; the files beside it are not
    // shown, as for any chapter with sub-folders.
    EXPECT_EQ(Texts(f.cmbSecondDropDown), std::vector<std::string>{"DeepLink"});
    EXPECT_EQ(Files(), std::vector<std::string>{"deeper.pdf"});

    // A chapter folder that is a link on the disc shows what it leads to, through the link.
    f.cmbChapterSelect->SetSelectedIndex(1);
    EXPECT_EQ(Texts(f.cmbSecondDropDown), std::vector<std::string>{"Deep"});
    ASSERT_EQ(fx.state.SubChapterPaths.size(), 1u);
    EXPECT_EQ(fx.state.SubChapterPaths[0], fx.state.AppFolder + "Sec/Linked/Deep");
    EXPECT_EQ(Files(), std::vector<std::string>{"deeper.pdf"});
    EXPECT_TRUE(f.flbFileList->IsSelected(0));

    // The same chapter read as a folder of files: only the links that stay are listed.
    fs::remove(disc.dir() / "Sec/Chapter 1/DeepLink");
    f.cmbChapterSelect->SetSelectedIndex(0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"a.pdf", "common.pdf"}));
}

TEST_F(DiscLinksTest, ASectionOfFilesListsOnlyLinksThatStayOnTheDisc) {
    fx.Click(fx.form->imgOka[1]);
    EXPECT_EQ(Files(), (std::vector<std::string>{"common.pdf", "plain.pdf"}));
    EXPECT_EQ(fx.form->flbFileList->SelectedCount(), 1);
}

TEST_F(DiscLinksTest, ASectionFolderLinkedOffTheDiscIsNotOpenedAndTheWarningSaysWhy) {
    frmMainForm& f = *fx.form;
    // Through a link that stays on the disc, the section shows what the link leads to.
    fx.Click(f.imgOka[2]);
    EXPECT_EQ(Texts(f.cmbChapterSelect), std::vector<std::string>{"Deep"});
    EXPECT_EQ(Files(), std::vector<std::string>{"deeper.pdf"});

    // Through a link off the disc: neither chapters nor files, the folder's warning with the
    // reason (the link is there: it is not a missing folder).
    fx.messages.shown.clear();
    fx.Click(f.imgOka[3]);
    const MessageBoxRequest missing{"Warning",
                                    "The folder \"" + fx.state.AppFolder +
                                        "Outside\" cannot be opened (it leads off the disc "
                                        "through a symbolic link).",
                                    MsgIcon::Exclamation, MsgButtons::Ok};
    EXPECT_EQ(fx.messages.shown, std::vector<MessageBoxRequest>{missing});
    EXPECT_FALSE(Shown(f.cmbChapterSelect));
    EXPECT_EQ(f.flbFileList->Count(), 0);
    EXPECT_FALSE(f.chkSelectAll->isEnabled());

    // Save has nothing to copy: the note, and no dialog that could create a folder.
    fx.messages.shown.clear();
    fx.Click(f.imgSave);
    EXPECT_EQ(fx.modals.shownCount, 0);
    const MessageBoxRequest note{"Note", "Please select a file first, then click the Save button",
                                 MsgIcon::Information, MsgButtons::Ok};
    EXPECT_EQ(fx.messages.shown, std::vector<MessageBoxRequest>{note});
}

// A picture that is a symbolic link is read only when what it leads to lies on the disc: the
// Exit picture leads off it and stays empty (and start-up names it), the first section's picture
// leads to a folder of the disc and shows.
TEST(DiscPictureLinksTest, APictureIsReadOnlyFromTheDisc) {
    TempDir outside;
    TestDisc disc;
    disc.File("Sec/Chapter 1/a.pdf");
    disc.WriteIni(IniWithSections({{0, "Sec"}}));
    const fs::path buttons = disc.dir() / "buttons";
    const std::string section = "manual.gif"; // the first section's picture
    fs::copy_file(buttons / "btn_exit.gif", outside / "exit.gif");
    fs::create_directory(disc.dir() / "Art");
    fs::copy_file(buttons / section, disc.dir() / "Art" / section);
    fs::remove(buttons / "btn_exit.gif");
    fs::remove(buttons / section);
    ASSERT_EQ(symlink((outside / "exit.gif").c_str(), (buttons / "btn_exit.gif").c_str()), 0);
    ASSERT_EQ(symlink(("../Art/" + section).c_str(), (buttons / section).c_str()), 0);

    FormFixture fx;
    fx.Start(disc);
    EXPECT_FALSE(fx.form->imgExitApp->HasPicture());
    EXPECT_TRUE(fx.form->imgOka[0]->HasPicture());
    ASSERT_FALSE(fx.messages.shown.empty());
    EXPECT_NE(fx.messages.shown.back().text.find("btn_exit.gif"), std::string::npos);
}

} // namespace
