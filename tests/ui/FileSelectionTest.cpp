/*
 * Checks how the selected files or the selected custom entry decide the picture and visibility of
 * the Open/Install button, and how the Select-all box and the file list act on each other. SetUp
 * opens a section of five files, which selects the first one. Selections made in code run the
 * list's click handler just as changes made through the box do, so most tests steer the form with
 * SetSelected and then read the button's picture and its hover picture.
 */
#include "controls/Geometry.h"
#include "support/TestDisc.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class FileSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SETUP.EXE and setup.exe must be two separate files, so the disc folder needs a
        // case-sensitive file system. notes.exe.txt has .exe in the middle of its name.
        for (const char* name : {"a.doc", "b.pdf", "SETUP.EXE", "notes.exe.txt", "setup.exe"})
            disc.File(std::string("Files/") + name);
        disc.File("Web/x.pdf");
        // The three entries differ in their button value, including one that differs from another
        // by case alone.
        disc.WriteIni(IniWithSections({{0, "Files"}, {8, "Web"}},
                                      "show_custom_items=1\n"
                                      "[ITEM_1]\nname=One\nfile=x.pdf\nbutton=install\n"
                                      "[ITEM_2]\nname=Two\nfile=x.pdf\nbutton=Install\n"
                                      "[ITEM_3]\nname=Three\nfile=x.pdf\nbutton=open\n"));
        fx.Start(disc);
        fx.Click(fx.form->imgOka[0]);
        list = fx.form->flbFileList;
        // Sorted: a.doc, b.pdf, notes.exe.txt, SETUP.EXE, setup.exe
        ASSERT_EQ(list->Count(), 5);
        // Pins the order of the two names that are equal but for case.
        ASSERT_EQ(list->Name(3), "SETUP.EXE");
    }

    // The comparison is exact, so setup.exe does not find SETUP.EXE. An unknown name gives -1,
    // which SelectOnly would hand on unchecked, so its names must exist on the disc.
    int Index(const std::string& name) {
        for (int i = 0; i < list->Count(); ++i)
            if (list->Name(i) == name)
                return i;
        return -1;
    }
    // Changes one file at a time, so the handler also sees the steps between: for a.doc, b.pdf,
    // setup.exe it meets a.doc alone, then the first two, then all three.
    void SelectOnly(std::initializer_list<const char*> names) {
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, false);
        for (const char* n : names)
            list->SetSelected(Index(n), true);
    }
    // Cuts the folder off by its length. AppFolder ends in a slash, so the result starts with
    // "buttons/".
    std::string OpenInstallPicture() {
        return fx.form->imgOpenInstall->PicturePath().substr(fx.state.AppFolder.size());
    }
    // 11 is the hover code of imgOpenInstall.
    std::string HoverEleven() { return fx.state.HoverImages[11].substr(fx.state.AppFolder.size()); }

    TestDisc disc;
    FormFixture fx;
    FileListControl* list = nullptr;
};

TEST_F(FileSelectionTest, SelectAllSelectsAndClearingDeselectsEveryFile) {
    CheckBoxControl* box = fx.form->chkSelectAll;
    box->SetValue(true);
    EXPECT_EQ(list->SelectedCount(), 5);
    EXPECT_TRUE(fx.state.SelectAllIdle);
    box->SetValue(false);
    EXPECT_EQ(list->SelectedCount(), 0);
}

TEST_F(FileSelectionTest, UserClickWithBoxTickedClearsTheBoxAndKeepsTheClick) {
    frmMainForm& f = *fx.form;
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // The user ticks the box with the mouse.
    QTest::mouseClick(f.chkSelectAll, Qt::LeftButton, {}, QPoint(6, 8));
    ASSERT_TRUE(f.chkSelectAll->Value());
    ASSERT_EQ(list->SelectedCount(), 5);
    QCoreApplication::processEvents();
    // Then clicks one file.
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    // Clearing the box from code deselects every file, as the test above shows. Here the box must
    // clear without that effect, or the clicked row would be lost.
    EXPECT_FALSE(f.chkSelectAll->Value());
    EXPECT_TRUE(f.chkSelectAll->isEnabled());
    EXPECT_EQ(list->SelectedCount(), 1);
    EXPECT_TRUE(list->IsSelected(1));
    // Ctrl-click adds a second file.
    const QRect row2 = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row2.center());
    EXPECT_EQ(list->SelectedCount(), 2);
    EXPECT_TRUE(list->IsSelected(2));
}

TEST_F(FileSelectionTest, OpenInstallFollowsTheSelection) {
    struct Case {
        std::initializer_list<const char*> selected;
        bool shown;
        const char* picture;
    };
    // The rows run in order on one form and build on each other: two plain files keep the picture
    // that a.doc alone has set.
    const Case cases[] = {
        {{"SETUP.EXE"}, true, "buttons/btn_open.gif"},    // the test is case-sensitive
        {{"setup.exe"}, true, "buttons/btn_install.gif"}, //
        {{"notes.exe.txt"}, true, "buttons/btn_install.gif"},
        {{"a.doc"}, true, "buttons/btn_open.gif"},
        {{"a.doc", "b.pdf"}, true, "buttons/btn_open.gif"}, // unchanged from the one before
        {{"a.doc", "b.pdf", "setup.exe"}, false, nullptr},
    };
    for (const Case& c : cases) {
        SelectOnly(c.selected);
        EXPECT_EQ(Shown(fx.form->imgOpenInstall), c.shown) << *c.selected.begin();
        if (c.picture) {
            EXPECT_EQ(OpenInstallPicture(), c.picture) << *c.selected.begin();
            // Replaces the last four characters, ".gif", so buttons/btn_open.gif becomes
            // buttons/btn_open_over.gif.
            const std::string over =
                std::string(c.picture).replace(std::string(c.picture).size() - 4, 4, "_over.gif");
            EXPECT_EQ(HoverEleven(), over);
        }
    }
    // Reducing the selection to the installer alone shows it again with the Install picture.
    list->SetSelected(Index("a.doc"), false);
    list->SetSelected(Index("b.pdf"), false);
    EXPECT_TRUE(Shown(fx.form->imgOpenInstall));
    EXPECT_EQ(OpenInstallPicture(), "buttons/btn_install.gif");
}

TEST_F(FileSelectionTest, AnyButtonClickOutsideHomeResetsTheInstallPicture) {
    SelectOnly({"setup.exe"});
    ASSERT_EQ(HoverEleven(), "buttons/btn_install_over.gif");
    // Help: the reset happens before the action.
    fx.Click(fx.form->imgHelp);
    EXPECT_EQ(OpenInstallPicture(), "buttons/btn_open.gif");
    EXPECT_EQ(HoverEleven(), "buttons/btn_open_over.gif");
    // A hidden button comes back too.
    SelectOnly({"a.doc", "setup.exe"});
    ASSERT_FALSE(Shown(fx.form->imgOpenInstall));
    fx.Click(fx.form->imgHelp);
    EXPECT_TRUE(Shown(fx.form->imgOpenInstall));
}

TEST_F(FileSelectionTest, CustomEntriesSetThePictureByTheirExactButtonValue) {
    // The first entry must already be selected when the section opens, since the next check
    // follows without a click in the list.
    fx.Click(fx.form->imgOka[8]);
    EXPECT_EQ(OpenInstallPicture(), "buttons/btn_install.gif"); // ITEM_1, install
    fx.form->lstCustomEntries->SetSelectedIndex(1);             // "Install": unchanged
    EXPECT_EQ(OpenInstallPicture(), "buttons/btn_install.gif");
    fx.form->lstCustomEntries->SetSelectedIndex(2);
    EXPECT_EQ(OpenInstallPicture(), "buttons/btn_open.gif");
    EXPECT_EQ(HoverEleven(), "buttons/btn_open_over.gif");
}

TEST_F(FileSelectionTest, EachSingleSelectionChangeRunsTheHandlerOnce) {
    // With the first file still selected, ticking the box would change four files instead of five.
    list->SetSelected(0, false); // the first file, selected by the section, now none
    int calls = 0;
    // Takes the place of the form's own handler, so from here on the calls are counted and nothing
    // else is done.
    list->onClick = [&] { ++calls; };
    fx.form->chkSelectAll->SetValue(true);
    EXPECT_EQ(calls, 5);
    // Setting a selection that the file already has is no change.
    list->SetSelected(2, true);
    EXPECT_EQ(calls, 5);
}

} // namespace
