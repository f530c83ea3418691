/*
 * Clicks the section and home buttons of the launcher's main form and checks which controls each
 * view shows, where the file list sits and what it holds. The fixture writes a disc folder with an
 * ini file and starts the form on it before each test, so a test clicks, then reads the controls,
 * fx.state and the recorded message boxes. Several tests click more than once, because what one
 * view leaves behind, such as a moved list or a ticked box, must not leak into the next.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"
#include "ui/ListPlace.h"

#include <gtest/gtest.h>

namespace {

// Section 0 has three chapters; section 1 keeps three files directly; section 2 is empty;
// section 8 is the custom-entries list.
class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Chapter 2 is made before Chapter 1, so the sorted chapter list the tests expect differs
        // from the order of creation.
        disc.File("Manual/Chapter 2/b.pdf");
        disc.File("Manual/Chapter 1/a.pdf");
        disc.File("Manual/Chapter 1/c.txt");
        disc.Folder("Manual/Chapter 3");
        disc.File("Syllabus/week1.doc");
        disc.File("Syllabus/week2.doc");
        disc.File("Syllabus/Week3.doc");
        disc.File("Syllabus/.hidden");
        disc.Folder("Empty");
        disc.File("Web/guide.pdf");
        disc.WriteIni(IniWithSections({{0, "Manual"}, {1, "Syllabus"}, {2, "Empty"}, {8, "Web"}},
                                      "show_custom_items=1\n[INIT]\n"
                                      "[ITEM_1]\nname=Guide\nfile=Web\\guide.pdf\n"
                                      "[ITEM_2]\nname=Setup\nfile=setup.exe\nbutton=install\n"));
        fx.Start(disc);
        // Drops whatever start-up reported, so that the message counts in the tests cover only
        // their own clicks.
        fx.messages.shown.clear();
    }

    std::vector<std::string> FileNames() {
        std::vector<std::string> names;
        for (int i = 0; i < fx.form->flbFileList->Count(); ++i)
            names.emplace_back(fx.form->flbFileList->Name(i));
        return names;
    }

    // Declared before fx and therefore destroyed after it: the form never outlives the disc object
    // it was started on.
    TestDisc disc;
    FormFixture fx;
};

TEST_F(ViewsTest, SectionWithChaptersListsThemAndLoadsTheFirst) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[0]);
    EXPECT_FALSE(fx.state.AtHome);
    // Buttons count from 0 but section names from 1: imgOka[0] opens Oka_1 and imgOka[8] opens
    // Oka_9, while the heading text keeps the ini index.
    EXPECT_EQ(fx.state.CurrentSection, "Oka_1");
    EXPECT_EQ(f.lblSubHeading->Caption(), "Heading 0");
    ASSERT_EQ(f.cmbChapterSelect->Count(), 3);
    EXPECT_EQ(f.cmbChapterSelect->Text(0), "Chapter 1");
    EXPECT_EQ(f.cmbChapterSelect->Text(1), "Chapter 2");
    EXPECT_EQ(f.cmbChapterSelect->Text(2), "Chapter 3");
    EXPECT_EQ(f.cmbChapterSelect->SelectedIndex(), 0);
    EXPECT_TRUE(Shown(f.cmbChapterSelect));
    EXPECT_TRUE(Shown(f.lblHeading1));
    EXPECT_FALSE(Shown(f.cmbSecondDropDown));
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"a.pdf", "c.txt"}));
    EXPECT_TRUE(f.flbFileList->IsSelected(0));
    EXPECT_FALSE(f.flbFileList->IsSelected(1));
    // Chapter layout.
    EXPECT_EQ(f.lblFileHeading->y(), 232);
    // The list starts 16 below its heading: 232 + 16 = 248 here, 184 + 16 = 200 without chapters.
    ExpectListAt(f.flbFileList, QRect(216, 248, 225, 199));
    EXPECT_TRUE(f.chkSelectAll->isEnabled());
    EXPECT_FALSE(Shown(f.lblIntroText));
    EXPECT_TRUE(Shown(f.imgSave));
    EXPECT_TRUE(fx.messages.shown.empty());
}

TEST_F(ViewsTest, SectionWithoutChaptersShowsItsFilesInTheTallLayout) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[1]);
    EXPECT_FALSE(Shown(f.cmbChapterSelect));
    EXPECT_FALSE(Shown(f.lblHeading1));
    EXPECT_EQ(f.lblFileHeading->y(), 184);
    ExpectListAt(f.flbFileList, QRect(216, 200, 225, 243));
    // Sorted by name without regard to case; hidden files are not listed.
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"week1.doc", "week2.doc", "Week3.doc"}));
    EXPECT_TRUE(f.flbFileList->IsSelected(0));
    EXPECT_EQ(f.flbFileList->SelectedCount(), 1);
    EXPECT_TRUE(f.chkSelectAll->isEnabled());
    EXPECT_FALSE(f.chkSelectAll->Value());
}

TEST_F(ViewsTest, EmptySectionSaysSoOnceAndDisablesSelectAll) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[2]);
    // An assertion that stops the test, since the next check reads element 0.
    ASSERT_EQ(fx.messages.shown.size(), 1u);
    EXPECT_EQ(fx.messages.shown[0],
              (MessageBoxRequest{"QV_Resources", "Sorry, there are no Heading 2 on this CD.",
                                 MsgIcon::None, MsgButtons::Ok}));
    EXPECT_EQ(f.flbFileList->Count(), 0);
    EXPECT_FALSE(f.chkSelectAll->isEnabled());
    EXPECT_TRUE(Shown(f.flbFileList));
}

TEST_F(ViewsTest, MissingSectionFolderWarnsAndStaysUsable) {
    frmMainForm& f = *fx.form;
    // Removed after the form has started, so the warning has to come from reading the folder at
    // the click.
    std::filesystem::remove_all(disc.dir() / "Manual");
    fx.Click(f.imgOka[0]);
    ASSERT_EQ(fx.messages.shown.size(), 1u);
    EXPECT_EQ(fx.messages.shown[0].title, "Warning");
    EXPECT_NE(fx.messages.shown[0].text.find(disc.AppFolder() + "Manual"), std::string::npos);
    EXPECT_EQ(f.flbFileList->Count(), 0);
    EXPECT_FALSE(f.chkSelectAll->isEnabled());
    EXPECT_FALSE(Shown(f.cmbChapterSelect));
    // Another section still opens.
    fx.Click(f.imgOka[1]);
    EXPECT_EQ(f.flbFileList->Count(), 3);
}

TEST_F(ViewsTest, CustomViewReplacesTheFileAreaAndSectionBringsItBack) {
    frmMainForm& f = *fx.form;
    // Opens the chapter view first, so that the chapter controls are showing and the heading is at
    // 232 before the custom view must hide and move them.
    fx.Click(f.imgOka[0]);
    fx.Click(f.imgOka[8]);
    EXPECT_EQ(fx.state.CurrentSection, "Oka_9");
    EXPECT_TRUE(Shown(f.lstCustomEntries));
    EXPECT_EQ(f.lstCustomEntries->SelectedIndex(), 0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.flbFileList, f.cmbChapterSelect, f.cmbSecondDropDown,
                                         f.lblHeading1, f.chkSelectAll, f.imgSave})
        EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
    EXPECT_TRUE(Shown(f.imgOpenInstall));
    EXPECT_EQ(f.lblFileHeading->y(), 184);

    fx.Click(f.imgOka[1]);
    EXPECT_FALSE(Shown(f.lstCustomEntries));
    EXPECT_TRUE(Shown(f.flbFileList));
    EXPECT_TRUE(Shown(f.chkSelectAll));
    EXPECT_TRUE(Shown(f.imgSave));
}

TEST_F(ViewsTest, HomeRestoresTheWelcomeAndKeepsTheSection) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[1]);
    fx.Click(f.imgHome);
    EXPECT_TRUE(fx.state.AtHome);
    EXPECT_EQ(fx.state.CurrentSection, "Oka_2");
    EXPECT_TRUE(Shown(f.lblIntroText));
    EXPECT_TRUE(Shown(f.lblIntroTextURL));
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.flbFileList, f.imgSave, f.imgOpenInstall, f.chkSelectAll,
                                         f.lblSubHeading, f.lstCustomEntries})
        EXPECT_FALSE(Shown(w)) << w->objectName().toStdString();
    // Leaving a section for home ends with the over picture, and only the second click, made while
    // already home, ends with the normal one.
    EXPECT_EQ(f.imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home_over.gif");

    // Home again while home: the restore step leaves the normal picture.
    fx.Click(f.imgHome);
    EXPECT_EQ(f.imgHome->PicturePath(), fx.state.AppFolder + "buttons/btn_home.gif");
}

TEST_F(ViewsTest, ReopeningASectionWithSelectAllTickedDeselectsTheOldList) {
    frmMainForm& f = *fx.form;
    fx.Click(f.imgOka[1]);
    // Setting the value from code also selects the rows, as the count of 3 below shows.
    f.chkSelectAll->SetValue(true);
    EXPECT_EQ(f.flbFileList->SelectedCount(), 3);
    // Watch the old list being deselected before it is re-pointed.
    int deselectedBeforeReload = -1;
    f.flbFileList->onClick = [&] {
        // Only the first moment with nothing selected is recorded; the -1 guard keeps later calls
        // during the reload from overwriting it. A result of 3 means the old rows were still
        // there, 0 would mean the list was emptied first, and -1 that no such call came.
        if (deselectedBeforeReload < 0 && f.flbFileList->SelectedCount() == 0)
            deselectedBeforeReload = f.flbFileList->Count();
    };
    fx.Click(f.imgOka[1]);
    EXPECT_EQ(deselectedBeforeReload, 3);
    EXPECT_FALSE(f.chkSelectAll->Value());
}

} // namespace
