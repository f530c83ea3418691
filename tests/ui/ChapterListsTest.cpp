/*
 * Checks the lists of a section: its chapters, the outline of a chapter's sub-folders and the
 * files of the chosen entry. SetUp builds a section with two chapters, the first with sub-folders
 * and the second without, and opens it by a click, so each test starts on Chapter 1 with Figures
 * chosen. The tests then choose entries through SetSelectedIndex, which loads the files as well,
 * and compare the controls and the SubChapterPaths of the shared state.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "ui/ListPlace.h"

#include <gtest/gtest.h>

namespace {

class ChapterListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc.File("Sec/Chapter 1/Figures/fig1.png");
        disc.File("Sec/Chapter 1/Figures/fig2.png");
        disc.File("Sec/Chapter 1/loose.txt"); // beside sub-folders: never shown
        disc.File("Sec/Chapter 1/Slides/intro.ppt");
        disc.File("Sec/Chapter 1/Slides/Part A/a1.ppt");
        disc.Folder("Sec/Chapter 1/Slides/Part B");
        disc.File("Sec/Chapter 1/Slides/Part A/Deep/never.ppt");
        disc.File("Sec/Chapter 2/only.pdf");
        // The disc is complete before Start, and the click comes last because it needs the form.
        disc.WriteIni(IniWithSections({{0, "Sec"}}));
        fx.Start(disc);
        fx.Click(fx.form->imgOka[0]);
    }

    std::vector<std::string> Entries() {
        std::vector<std::string> e;
        for (int i = 0; i < fx.form->cmbSecondDropDown->Count(); ++i)
            e.push_back(fx.form->cmbSecondDropDown->Text(i));
        return e;
    }

    TestDisc disc;
    FormFixture fx;
};

TEST_F(ChapterListsTest, ChapterWithSubFoldersShowsATwoLevelOutline) {
    frmMainForm& f = *fx.form;
    // Second-level folders are indented by five spaces. Deep, on the third level, gets no entry.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"Figures", "Slides", "     Part A", "     Part B"}));
    const std::string chapter = fx.state.AppFolder + "Sec/Chapter 1/";
    ASSERT_EQ(fx.state.SubChapterPaths.size(), 4u);
    EXPECT_EQ(fx.state.SubChapterPaths[0], chapter + "Figures");
    EXPECT_EQ(fx.state.SubChapterPaths[3], chapter + "Slides/Part B");
    // The item data is the index into SubChapterPaths, so entries and paths must keep the same
    // order: entry 3, Part B, goes with path 3.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(f.cmbSecondDropDown->ItemData(i), i);
    EXPECT_TRUE(Shown(f.cmbSecondDropDown));
    EXPECT_EQ(f.lblFileHeading->y(), 272);
    // The list begins 16 below the heading, 272 + 16 = 288. Without the outline both move up by
    // 40, to 232 and 248.
    ExpectListAt(f.flbFileList, QRect(216, 288, 225, 146));
    // The first entry's files, first one selected.
    ASSERT_EQ(f.flbFileList->Count(), 2);
    EXPECT_EQ(f.flbFileList->Name(0), "fig1.png");
    EXPECT_TRUE(f.flbFileList->IsSelected(0));
}

TEST_F(ChapterListsTest, EntriesListTheFolderBehindThemOnly) {
    frmMainForm& f = *fx.form;
    f.cmbSecondDropDown->SetSelectedIndex(1); // Slides: its own files, not Part A's
    ASSERT_EQ(f.flbFileList->Count(), 1);
    EXPECT_EQ(f.flbFileList->Name(0), "intro.ppt");
    f.cmbSecondDropDown->SetSelectedIndex(2); // Part A: Deep never appears anywhere
    ASSERT_EQ(f.flbFileList->Count(), 1);
    EXPECT_EQ(f.flbFileList->Name(0), "a1.ppt");
    f.cmbSecondDropDown->SetSelectedIndex(3); // Part B is empty
    EXPECT_EQ(f.flbFileList->Count(), 0);
    EXPECT_EQ(f.flbFileList->SelectedCount(), 0);
    EXPECT_FALSE(f.chkSelectAll->isEnabled());
}

TEST_F(ChapterListsTest, ChapterWithoutSubFoldersHidesTheOutlineButKeepsItsPaths) {
    frmMainForm& f = *fx.form;
    f.cmbChapterSelect->SetSelectedIndex(1);
    EXPECT_FALSE(Shown(f.cmbSecondDropDown));
    EXPECT_EQ(f.lblFileHeading->y(), 232);
    ExpectListAt(f.flbFileList, QRect(216, 248, 225, 199));
    ASSERT_EQ(f.flbFileList->Count(), 1);
    EXPECT_TRUE(f.flbFileList->IsSelected(0));
    // These four still belong to Chapter 1. Hiding the outline does not clear them, so their
    // number says nothing about the chapter now shown.
    EXPECT_EQ(fx.state.SubChapterPaths.size(), 4u);
    EXPECT_EQ(f.cmbSecondDropDown->Count(), 4);
}

TEST_F(ChapterListsTest, ChoosingAChapterClearsATickedSelectAll) {
    frmMainForm& f = *fx.form;
    f.chkSelectAll->SetValue(true);
    ASSERT_EQ(f.flbFileList->SelectedCount(), 2);
    f.cmbChapterSelect->SetSelectedIndex(1);
    EXPECT_FALSE(f.chkSelectAll->Value());
    // This is Chapter 2's one file, selected on loading, where the tick had selected both files of
    // the old list.
    EXPECT_EQ(f.flbFileList->SelectedCount(), 1);
}

TEST_F(ChapterListsTest, VanishedChapterWarnsAndLeavesAnEmptyList) {
    frmMainForm& f = *fx.form;
    // Drops earlier messages, so that the count below covers this choice alone.
    fx.messages.shown.clear();
    // The folder goes after the chapter list was filled, so its entry can still be chosen.
    std::filesystem::remove_all(disc.dir() / "Sec/Chapter 2");
    f.cmbChapterSelect->SetSelectedIndex(1);
    ASSERT_EQ(fx.messages.shown.size(), 1u);
    EXPECT_EQ(fx.messages.shown[0].title, "Warning");
    EXPECT_EQ(f.flbFileList->Count(), 0);
    EXPECT_FALSE(f.chkSelectAll->isEnabled());
}

} // namespace
