/*
 * Drives the folder picker behind the destination dialog's browse button and checks where it
 * starts, how drive box, tree and location label follow each other, and what OK and Cancel leave
 * in the path field. Each test hands Pick a callback, which runs while the picker is open and must
 * close it. The process's working folder decides where the picker starts, so set-up moves into a
 * fresh folder and tear-down moves back.
 */
#include "SaveFixture.h"

#include "controls/DropDownList.h"
#include "controls/FolderTree.h"
#include "controls/LabelControl.h"
#include "forms/frmDirList.h"

#include <unistd.h>

namespace {

// The picker tests start the process in a working folder of their own.
class FolderPickerTest : public SaveTest {
protected:
    void SetUp() override {
        SaveTest::SetUp();
        // With a null buffer and size 0 getcwd allocates the result itself, so it is copied and
        // then freed.
        char* old = getcwd(nullptr, 0);
        ASSERT_NE(old, nullptr);
        oldCwd_ = old;
        free(old);
        // Canonical because the picker starts from the process's working folder, which the system
        // reports with links resolved; an unresolved path could differ in the comparisons.
        work = fs::canonical(out.mkdir("work"));
        out.mkdir("work/Alpha/Inner");
        out.mkdir("work/Beta");
        out.mkdir("work/.hidden");
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    // The working folder belongs to the whole process, so later tests would otherwise start in
    // this one's.
    void TearDown() override { ASSERT_EQ(chdir(oldCwd_.c_str()), 0); }

    // Opens the picker from the destination dialog; pick works it. Returns txtPath afterwards.
    std::string Pick(const std::string& typed, std::function<int(frmDirList&)> pick) {
        std::string after;
        // Queued before the browse click, which opens the picker and needs its step ready. If
        // another kind of dialog opens, the cast to a reference throws.
        fx.modals.steps.push_back(
            [pick](QDialog& d) { return pick(dynamic_cast<frmDirList&>(d)); });
        Save([&](frmSaveLoc& d) {
            d.txtPath->setText(QString::fromStdString(typed));
            // Returns once the picker has closed, so the text read next already shows its outcome.
            d.cmdBrowse->click();
            after = d.txtPath->text().toStdString();
            // Only the path matters here; cancelling ends the dialog without copying anything.
            d.CancelButton->click();
            return d.result();
        });
        return after;
    }

    // The next control of the dialog in the tab order, past the parts that controls are made of.
    static QWidget* NextControl(frmDirList& d, QWidget* w) {
        const QWidget* controls[] = {d.drvDriveBox, d.dirDirList, d.OKButton, d.CancelButton};
        // The focus chain is a ring, so the search ends on coming back to w, and null means that
        // none of the other controls was found.
        for (QWidget* n = w->nextInFocusChain(); n != w; n = n->nextInFocusChain())
            if (std::find(std::begin(controls), std::end(controls), n) != std::end(controls))
                return n;
        return nullptr;
    }

    // Gives -1 for a folder without a row. Opening a folder changes the rows, so look the index up
    // anew each time: Beta has a row while work is open and none once Alpha is.
    static int RowOf(const FolderTree& t, const fs::path& p) {
        for (int i = 0; i < t.Count(); ++i)
            if (t.RowPath(i) == p)
                return i;
        return -1;
    }

    fs::path work;
    std::string oldCwd_;
};

} // namespace

// The typed path is unlike the working folder, which shows that the picker does not start from it.
TEST_F(FolderPickerTest, StartsAtTheWorkingFolderWithItsDesignedLayout) {
    Pick("/somewhere/else", [&](frmDirList& d) {
        EXPECT_EQ(d.windowTitle(), "Select A Location");
        EXPECT_EQ(d.size(), QSize(402, 361));
        EXPECT_EQ(d.drvDriveBox->geometry(), QRect(8, 8, 281, 21));
        EXPECT_EQ(d.dirDirList->geometry(), QRect(8, 40, 281, 276));
        EXPECT_EQ(d.OKButton->geometry(), QRect(312, 8, 81, 25));
        EXPECT_EQ(d.CancelButton->geometry(), QRect(312, 40, 81, 25));
        EXPECT_EQ(d.lblSaveLocText->geometry(), QRect(8, 320, 97, 17));
        EXPECT_EQ(d.lblSaveLocText->Caption(), "Save location:");
        EXPECT_TRUE(d.lblSaveLocText->font().bold());
        EXPECT_EQ(d.lblSaveLocation->geometry(), QRect(8, 336, 385, 17));
        // From OK the four checks below go through Cancel, drive box and tree back to OK, a full
        // round.
        EXPECT_EQ(d.focusWidget(), d.OKButton);
        EXPECT_EQ(NextControl(d, d.OKButton), d.CancelButton);
        EXPECT_EQ(NextControl(d, d.CancelButton), d.drvDriveBox);
        EXPECT_EQ(NextControl(d, d.drvDriveBox), d.dirDirList);
        EXPECT_EQ(NextControl(d, d.dirDirList), d.OKButton);

        EXPECT_EQ(d.dirDirList->Path(), work);
        EXPECT_EQ(d.lblSaveLocation->Caption(), work.native());
        // The drive is worked out from the mount table, since it depends on the machine that runs
        // the test.
        EXPECT_EQ(d.drvDriveBox->Text(d.drvDriveBox->SelectedIndex()),
                  DriveRootOf(work.native(), ReadMountTable()));
        // The open folder's sub-folders are listed, hidden ones left out.
        EXPECT_GE(RowOf(*d.dirDirList, work / "Alpha"), 0);
        EXPECT_GE(RowOf(*d.dirDirList, work / "Beta"), 0);
        EXPECT_EQ(RowOf(*d.dirDirList, work / ".hidden"), -1);
        d.CancelButton->click();
        return d.result();
    });
}

TEST_F(FolderPickerTest, ADoubleClickOpensAFolderAndOkReplacesTheWholePath) {
    const std::string after = Pick("/typed/before", [&](frmDirList& d) {
        FolderTree& t = *d.dirDirList;
        // A single click only highlights.
        t.setCurrentItem(t.Row(RowOf(t, work / "Beta")));
        EXPECT_EQ(t.Path(), work);
        // The signal is emitted directly, standing for the user's double click on that row.
        emit t.itemDoubleClicked(t.Row(RowOf(t, work / "Alpha")), 0);
        EXPECT_EQ(t.Path(), work / "Alpha");
        EXPECT_EQ(d.lblSaveLocation->Caption(), (work / "Alpha").native());
        EXPECT_GE(RowOf(t, work / "Alpha/Inner"), 0);
        // Beta is a sibling of the opened folder, and the tree shows only the folders above it and
        // its own sub-folders.
        EXPECT_EQ(RowOf(t, work / "Beta"), -1);
        // Back up to a folder above, through its row in the chain.
        emit t.itemDoubleClicked(t.Row(RowOf(t, work)), 0);
        EXPECT_EQ(t.Path(), work);
        emit t.itemDoubleClicked(t.Row(RowOf(t, work / "Beta")), 0);
        d.OKButton->click();
        return d.result();
    });
    EXPECT_EQ(after, (work / "Beta").native());
    EXPECT_TRUE(fx.messages.shown.empty());
}

// Beta is opened first, so that there is a different path for Cancel to discard.
TEST_F(FolderPickerTest, CancelKeepsThePath) {
    const std::string after = Pick("/typed/before", [&](frmDirList& d) {
        emit d.dirDirList->itemDoubleClicked(d.dirDirList->Row(RowOf(*d.dirDirList, work / "Beta")),
                                             0);
        d.CancelButton->click();
        return d.result();
    });
    EXPECT_EQ(after, "/typed/before");
}

TEST_F(FolderPickerTest, AnOpticalDriveIsRefusedInThePicker) {
    // The picker starts in the working folder, so this puts it on the optical drive without a
    // choice in the drive box.
    ASSERT_EQ(chdir((out.path() / "cd").c_str()), 0);
    const std::string cd = fs::canonical(out.path() / "cd").native();
    const std::string after = Pick("/typed/before", [&](frmDirList& d) {
        EXPECT_EQ(d.drvDriveBox->Text(d.drvDriveBox->SelectedIndex()), cd);
        d.OKButton->click();
        // The refusal keeps the picker open for another choice, so the callback still has to
        // cancel it.
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_TRUE(d.isVisible());
        d.CancelButton->click();
        return d.result();
    });
    EXPECT_EQ(after, "/typed/before");
    EXPECT_EQ(fx.messages.shown,
              std::vector<MessageBoxRequest>{Warning(
                  "You cannot copy files to a CD-ROM drive, please select a valid drive to copy "
                  "the files to.",
                  MsgIcon::Information)});
}

TEST_F(FolderPickerTest, ChoosingADriveOpensItsFolder) {
    Pick("", [&](frmDirList& d) {
        const std::string cd = fs::canonical(out.path() / "cd").native();
        int index = -1;
        for (int i = 0; i < d.drvDriveBox->Count(); ++i)
            if (d.drvDriveBox->Text(i) == cd)
                index = i;
        // An ASSERT would not compile in a callback that returns int. After a failure here the
        // dialog is still closed below.
        EXPECT_GE(index, 0);
        // Selecting from code has the effect of the user's choice: tree and label have followed by
        // the time it returns.
        d.drvDriveBox->SetSelectedIndex(index);
        EXPECT_EQ(d.dirDirList->Path(), cd);
        EXPECT_EQ(d.lblSaveLocation->Caption(), cd);
        d.CancelButton->click();
        return d.result();
    });
}
