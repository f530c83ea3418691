/*
 * Works the save dialog from the proposed folder to the copied files and checks the disk, the
 * message boxes and the state of the dialog. ProposeDestination and SelectedFilesList are called
 * directly; the other checks start with a click on imgSave, and where a dialog opens, a lambda
 * handed to Save works it. Answers to message boxes have to be queued in fx.messages.answers
 * before the click that needs them, and the boxes that appeared are read from fx.messages.shown
 * afterwards. A step whose destination was refused clicks Cancel itself, because the dialog is
 * still open then.
 */
#include "SaveFixture.h"

#include "actions/CopySelectedFiles.h"
#include "actions/SaveFiles.h"
#include "browse/SectionFolders.h"
#include "controls/FileListControl.h"

#include <QLabel>

namespace {

// Asked before a missing destination is created. A test that expects this box queues a Yes or No
// for it first.
const MessageBoxRequest kCreateQuestion{"Question",
                                        "Folder does not exist, do you want to create it?",
                                        MsgIcon::Question, MsgButtons::YesNo};
// The same text answers a colon, a double quote and a backslash in the table of refused
// destinations. Boxes are compared as a whole, so the \r\n line ends count too.
const std::string kBadChars = "Folder names cannot contain the following characters:\r\n"
                              "\\ / : * ? \" < > |\r\n\r\nPlease enter a valid folder name.";

} // namespace

// The click has to stop at the note, before a dialog opens, so no step is queued here.
TEST_F(SaveTest, WithoutASelectedFileOnlyANoteIsShown) {
    Select({});
    // Drops boxes recorded before the click, so that the count of one below belongs to this click
    // alone.
    fx.messages.shown.clear();
    fx.Click(fx.form->imgSave);
    EXPECT_EQ(fx.modals.shownCount, 0);
    ASSERT_EQ(fx.messages.shown.size(), 1u);
    EXPECT_EQ(fx.messages.shown[0],
              (MessageBoxRequest{"Note", "Please select a file first, then click the Save button",
                                 MsgIcon::Information, MsgButtons::Ok}));
}

TEST_F(SaveTest, TheDialogOpensOnTheProposalWithItsDesignedLayout) {
    // Carries the proposed text out of the step, so that it can be compared once Save has
    // returned.
    std::string shown;
    Save([&](frmSaveLoc& d) {
        shown = d.txtPath->text().toStdString();
        EXPECT_EQ(d.windowTitle(), "Select location...");
        EXPECT_EQ(d.size(), QSize(395, 113));
        EXPECT_FALSE(d.windowIcon().isNull());
        EXPECT_EQ(d.Label1->text(), "Where would you like to copy the files?");
        EXPECT_EQ(d.Label1->geometry(), QRect(8, 16, 201, 17));
        EXPECT_EQ(d.txtPath->geometry(), QRect(8, 40, 377, 21));
        EXPECT_EQ(d.cmdBrowse->geometry(), QRect(8, 72, 81, 25));
        EXPECT_EQ(d.cmdBrowse->text(), "Browse...");
        EXPECT_EQ(d.OKButton->geometry(), QRect(208, 72, 81, 25));
        EXPECT_EQ(d.CancelButton->geometry(), QRect(304, 72, 81, 25));
        // The focus starts in the path, and Tab leads to OK, Cancel and then Browse, although
        // Browse stands left of OK on the form.
        EXPECT_EQ(d.focusWidget(), d.txtPath);
        EXPECT_EQ(d.txtPath->nextInFocusChain(), d.OKButton);
        EXPECT_EQ(d.OKButton->nextInFocusChain(), d.CancelButton);
        EXPECT_EQ(d.CancelButton->nextInFocusChain(), d.cmdBrowse);
        d.CancelButton->click();
        return d.result();
    });
    EXPECT_EQ(shown, DefaultDestination() + "/Abbr0/Chapter 01");
    // Cancel still leaves the proposal in DestinationPath, while DefaultFolder keeps its drive
    // form: the mapping below HOME is not written back to the setting.
    EXPECT_EQ(fx.state.DestinationPath, shown);
    EXPECT_EQ(fx.state.DefaultFolder, "C:\\Teaching Files\\");
    EXPECT_EQ(fx.modals.shownCount, 1);
    // A proposal is only text. Until OK is clicked, no folder may appear for it.
    EXPECT_FALSE(fs::exists(DefaultDestination()));
}

// The proposal below DefaultFolder, for different settings and file-list folders.
TEST_F(SaveTest, TheProposalMirrorsSectionAndChapter) {
    const std::string section = GetSectionFolder(fx.state);
    // The list folders below are built on this path, and only what follows it in a list folder can
    // become part of the proposal.
    ASSERT_EQ(section, fx.state.AppFolder + "Manual");
    struct Case {
        const char* defaultFolder;
        const char* abbreviation;
        std::string listFolder;
        const char* home;
        std::string expected;
    };
    // In the first case C:\Teaching Files drops its drive and goes below /home/t, IM follows, and
    // the list folder minus the section leaves /Chapter 01. A list folder equal to the section
    // leaves just a closing slash, and one outside the section adds nothing. An empty abbreviation
    // adds no level, a home of / gives no double slash, and NoValue stays as it is, with no home
    // folder in front.
    const Case cases[] = {
        {"C:\\Teaching Files", "IM", section + "/Chapter 01", "/home/t",
         "/home/t/Teaching Files/IM/Chapter 01"},
        {"C:\\Teaching Files", "IM", section, "/home/t", "/home/t/Teaching Files/IM/"},
        {"d:\\Work\\Files\\", "IM", section + "/Chapter 01", "/home/t/",
         "/home/t/Work/Files/IM/Chapter 01"},
        {"C:\\", "IM\\Extra", section + "/Chapter 01", "/home/t", "/home/t/IM/Extra/Chapter 01"},
        {"C:\\Teaching Files", "IM", section + "/Chapter 01", "/", "/Teaching Files/IM/Chapter 01"},
        {"NoValue", "IM", section + "/Chapter 01", "/home/t", "NoValue/IM/Chapter 01"},
        {"/srv/share", "", section + "/Chapter 01", "/home/t", "/home/t/srv/share/Chapter 01"},
        {"C:\\Teaching Files", "IM", "/elsewhere/Chapter 01", "/home/t",
         "/home/t/Teaching Files/IM"},
    };
    for (const Case& c : cases) {
        fx.state.DefaultFolder = c.defaultFolder;
        // Slot 0 belongs to the Manual section that the fixture opened, so this sets the level
        // between the default folder and the chapter.
        fx.state.SectionAbbreviations[0] = c.abbreviation;
        EXPECT_EQ(ProposeDestination(fx.state, c.listFolder, c.home), c.expected)
            << c.defaultFolder << " | " << c.listFolder;
    }
}

// Whatever the disc says, the proposal is made of plain folder names below the home folder.
TEST_F(SaveTest, TheProposalStaysBelowTheHomeFolder) {
    const std::string section = GetSectionFolder(fx.state);
    const std::string chapter = section + "/Chapter 01";
    const std::string home = "/home/t";
    struct Case {
        const char* what;
        const char* defaultFolder;
        const char* abbreviation;
        std::string listFolder;
        std::string expected;
    };
    // Levels made of dots are dropped, not resolved: Chapter 01/../../../../etc becomes Chapter
    // 01/etc, where resolving it would climb out of the section. A drive, or a server with its
    // share, is dropped from the front of the default folder and the abbreviation, so
    // \\server\share\Files leaves Files. Inside the chapter path C: is an ordinary folder name and
    // stays.
    const Case cases[] = {
        // The abbreviation.
        {"abbreviation climbing out", "C:\\Teaching Files", "..\\..\\.config\\autostart", chapter,
         "/home/t/Teaching Files/.config/autostart/Chapter 01"},
        {"abbreviation of dots only", "C:\\Teaching Files", "..\\.\\..", chapter,
         "/home/t/Teaching Files/Chapter 01"},
        {"abbreviation with a drive", "C:\\Teaching Files", "C:\\Windows\\IM", chapter,
         "/home/t/Teaching Files/Windows/IM/Chapter 01"},
        {"abbreviation with a drive, no backslash", "C:\\Teaching Files", "c:IM", chapter,
         "/home/t/Teaching Files/IM/Chapter 01"},
        {"abbreviation with a share", "C:\\Teaching Files", "\\\\server\\share\\IM", chapter,
         "/home/t/Teaching Files/IM/Chapter 01"},
        {"abbreviation from the root", "C:\\Teaching Files", "/etc\\IM", chapter,
         "/home/t/Teaching Files/etc/IM/Chapter 01"},
        {"abbreviation with empty levels", "C:\\Teaching Files", "\\IM\\\\.\\Extra\\", chapter,
         "/home/t/Teaching Files/IM/Extra/Chapter 01"},
        // The chapter path below the section folder.
        {"chapter climbing out", "C:\\Teaching Files", "IM", chapter + "/../../../../etc",
         "/home/t/Teaching Files/IM/Chapter 01/etc"},
        {"chapter of dots only", "C:\\Teaching Files", "IM", section + "/./..",
         "/home/t/Teaching Files/IM/"},
        {"chapter with empty levels and backslashes", "C:\\Teaching Files", "IM",
         section + "//Chapter 01//Part\\\\2/", "/home/t/Teaching Files/IM/Chapter 01/Part/2"},
        {"chapter named like a drive", "C:\\Teaching Files", "IM", section + "/C:/x",
         "/home/t/Teaching Files/IM/C:/x"},
        // DefaultFolder of every form.
        {"normal", "C:\\Teaching Files", "IM", chapter, "/home/t/Teaching Files/IM/Chapter 01"},
        {"drive climbing out", "C:\\..\\..\\..\\tmp\\x", "IM", chapter,
         "/home/t/tmp/x/IM/Chapter 01"},
        {"empty", "", "IM", chapter, "/home/t/IM/Chapter 01"},
        {"relative", "Teaching Files", "IM", chapter, "/home/t/Teaching Files/IM/Chapter 01"},
        {"relative climbing out", "..\\..\\x", "IM", chapter, "/home/t/x/IM/Chapter 01"},
        {"share", "\\\\server\\share", "IM", chapter, "/home/t/IM/Chapter 01"},
        {"share with a folder", "\\\\server\\share\\Files", "IM", chapter,
         "/home/t/Files/IM/Chapter 01"},
        {"share with slashes", "//server/share/Files/", "IM", chapter,
         "/home/t/Files/IM/Chapter 01"},
        {"root-relative", "\\x", "IM", chapter, "/home/t/x/IM/Chapter 01"},
        {"root-relative with slashes", "/tmp/x", "IM", chapter, "/home/t/tmp/x/IM/Chapter 01"},
        {"drive without backslash", "C:x", "IM", chapter, "/home/t/x/IM/Chapter 01"},
        {"drive root climbing out", "C:\\..", "..", section, "/home/t/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.state.DefaultFolder = c.defaultFolder;
        fx.state.SectionAbbreviations[0] = c.abbreviation;
        const std::string proposal = ProposeDestination(fx.state, c.listFolder, home);
        EXPECT_EQ(proposal, c.expected);
        // A second check that does not depend on the expected text: seen from home, the normalised
        // path must not start by going up. The home folder itself gives a single dot and passes. A
        // first level whose name merely begins with two dots would fail as well.
        const fs::path normal = fs::path(proposal).lexically_normal();
        EXPECT_EQ(normal.lexically_relative(home).begin()->native().rfind("..", 0),
                  std::string::npos)
            << normal;
        // The slash belongs to the check: without it a neighbour such as /home/tom would pass as
        // lying below /home/t.
        EXPECT_EQ(proposal.rfind(home + "/", 0), 0u);
    }
}

// Destinations that are refused, the box each one gets and where the focus goes.
TEST_F(SaveTest, BadDestinationsAreAnsweredAndTheDialogStaysOpen) {
    // A regular file where a folder would be needed, for the case in which creating the
    // destination fails.
    out.write("plain", "a file");
    // The answers are queued for the boxes of the case, and boxes is the complete list expected,
    // in order. focusToPath tells whether the focus returns to the path or stays on OK.
    struct Case {
        const char* what;
        std::string path;
        std::vector<MsgAnswer> answers;
        std::vector<MessageBoxRequest> boxes;
        bool focusToPath;
    };
    // The fixture's mount table names cd as an optical disc. Abbr0 does not exist below it, so the
    // refusal has to come from the disc above, and before the question about creating a folder.
    const std::string cd = (out.path() / "cd/Abbr0").native();
    // No folder can be made below a regular file, whatever the permissions, so this fails for any
    // user running the tests.
    const std::string throughFile = (out.path() / "plain/sub").native();
    // The first six cases are refused without a question. Answering No returns to the path with
    // nothing created. The last case gets two boxes, the question and then the error, whose text
    // names the folder with a closing slash.
    const Case cases[] = {
        {"empty",
         "",
         {},
         {Warning("Please enter a valid destination location to copy the files.",
                  MsgIcon::Information)},
         true},
        {"on an optical disc",
         cd,
         {},
         {Warning("You cannot copy files to a CD-ROM drive, please enter a valid drive to copy "
                  "the files to.",
                  MsgIcon::Information)},
         true},
        {"no drive",
         "NoValue/Abbr0/Chapter 01",
         {},
         {Warning("The drive you have entered does not exist, please enter a valid drive letter.",
                  MsgIcon::Information)},
         true},
        {"colon",
         (out.path() / "a:b").native(),
         {},
         {Warning(kBadChars, MsgIcon::Exclamation)},
         true},
        {"double quote",
         (out.path() / "a\"b").native(),
         {},
         {Warning(kBadChars, MsgIcon::Exclamation)},
         true},
        {"backslash",
         (out.path() / "a\\b").native(),
         {},
         {Warning(kBadChars, MsgIcon::Exclamation)},
         true},
        {"missing, No",
         (out.path() / "new/deeper").native(),
         {MsgAnswer::No},
         {kCreateQuestion},
         true},
        {"cannot be created",
         throughFile,
         {MsgAnswer::Yes},
         {kCreateQuestion,
          Warning("Error creating the following directory:\r\n\r\n" + throughFile + "/",
                  MsgIcon::Exclamation)},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fx.messages.shown.clear();
        // Replaces what an earlier case may have left in the queue, so that each case is answered
        // by its own list.
        fx.messages.answers.assign(c.answers.begin(), c.answers.end());
        Save([&](frmSaveLoc& d) {
            // TypeAndOk puts the focus on OK before clicking, so a focus found in txtPath
            // afterwards was moved there by the refusal.
            const int r = TypeAndOk(d, c.path);
            EXPECT_NE(r, QDialog::Accepted);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), c.focusToPath ? static_cast<QWidget*>(d.txtPath)
                                                     : static_cast<QWidget*>(d.OKButton));
            EXPECT_EQ(d.txtPath->text().toStdString(), c.path);
            // After a refusal the user must be able to correct the path, browse or give up, so
            // none of the controls may stay disabled.
            for (QWidget* w :
                 {static_cast<QWidget*>(d.txtPath), static_cast<QWidget*>(d.OKButton),
                  static_cast<QWidget*>(d.cmdBrowse), static_cast<QWidget*>(d.CancelButton)})
                EXPECT_TRUE(w->isEnabled());
            // Ends the dialog that the refusal kept open, so that the next case can open its own.
            d.CancelButton->click();
            return d.result();
        });
        EXPECT_EQ(fx.messages.shown, c.boxes);
    }
    // Neither the No nor the failed creation may leave a trace: the missing folder stays missing
    // and the file in the way keeps its content.
    EXPECT_FALSE(fs::exists(out.path() / "new"));
    EXPECT_EQ(ReadFileBytes(out.path() / "plain"), "a file");
}

// An existing folder needs no question. a.txt is already there but not selected (the indexes are 1
// and 2), so nothing clashes and its old content has to survive.
TEST_F(SaveTest, AnExistingFolderIsCopiedIntoAtOnce) {
    const fs::path there = out.mkdir("there");
    out.write("there/a.txt", "old a");
    Select({1, 2});
    bool disabled = false;
    Save([&](frmSaveLoc& d) {
        const int r = TypeAndOk(d, there.native());
        // Read inside the step, while the dialog can still be reached. Once the destination is
        // accepted, the path and the three buttons are expected to be off.
        disabled = !d.txtPath->isEnabled() && !d.cmdBrowse->isEnabled() &&
                   !d.OKButton->isEnabled() && !d.CancelButton->isEnabled();
        return r;
    });
    EXPECT_TRUE(fx.messages.shown.empty());
    EXPECT_TRUE(disabled);
    EXPECT_EQ(ReadFileBytes(there / "a.txt"), "old a");
    EXPECT_EQ(ReadFileBytes(there / "b.txt"), "B");
    EXPECT_EQ(ReadFileBytes(there / "c.txt"), "C");
}

// Accepts the proposal as it stands. Teaching Files, Abbr0 and Chapter 01 are all missing at
// first, and a single Yes covers the three levels. b.txt has index 1, is not selected and so must
// not arrive.
TEST_F(SaveTest, AMissingFolderIsCreatedLevelByLevelAndCopiedInto) {
    Select({0, 2});
    fx.messages.answers = {MsgAnswer::Yes};
    int result = 0;
    Save([&](frmSaveLoc& d) {
        d.OKButton->click();
        return result = d.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(fx.messages.shown, std::vector<MessageBoxRequest>{kCreateQuestion});
    const fs::path made = fs::path(DefaultDestination()) / "Abbr0/Chapter 01";
    EXPECT_EQ(ReadFileBytes(made / "a.txt"), "A");
    EXPECT_EQ(ReadFileBytes(made / "c.txt"), "C");
    EXPECT_FALSE(fs::exists(made / "b.txt"));
}

// A folder whose name starts with a dot is the folder it is: typed as the destination, or on
// the way to one.
TEST_F(SaveTest, DotFoldersAreFoldersOfTheDestination) {
    const fs::path teaching = out.mkdir(".teaching");
    Select({1});
    // No answer is queued, because the folder exists and must be taken without a question.
    Save([&](frmSaveLoc& d) { return TypeAndOk(d, teaching.native()); });
    EXPECT_TRUE(fx.messages.shown.empty());
    EXPECT_EQ(ReadFileBytes(teaching / "b.txt"), "B");

    // Below it, only the missing level is asked for and created.
    const fs::path below = teaching / "Biology";
    fx.messages.answers = {MsgAnswer::Yes};
    Save([&](frmSaveLoc& d) { return TypeAndOk(d, below.native()); });
    EXPECT_EQ(fx.messages.shown, std::vector<MessageBoxRequest>{kCreateQuestion});
    EXPECT_EQ(ReadFileBytes(below / "b.txt"), "B");
}

// The fixture leaves a.txt selected and the destination already holds one, so the copy itself
// asks. A No there keeps the old file and is reported as a failed operation, yet the dialog closes
// as accepted, because the destination was good.
TEST_F(SaveTest, AFailedCopyPartSaysOperationFailedAndClosesTheDialog) {
    const fs::path there = out.mkdir("there");
    out.write("there/a.txt", "old a");
    fx.messages.answers = {MsgAnswer::No};
    int result = 0;
    Save([&](frmSaveLoc& d) { return result = TypeAndOk(d, there.native()); });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(fx.messages.shown.size(), 2u);
    // The first box is recognised by its buttons alone: it comes from the copy, not from the check
    // of the destination.
    EXPECT_EQ(fx.messages.shown[0].buttons, MsgButtons::YesYesToAllNoCancel);
    EXPECT_EQ(fx.messages.shown[1], (MessageBoxRequest{"QV_Resources", "Operation Failed",
                                                       MsgIcon::None, MsgButtons::Ok}));
    EXPECT_EQ(ReadFileBytes(there / "a.txt"), "old a");
}

// The list holds full paths, each ended by a NUL, with one more NUL closing the whole. Selecting
// 4, 0, 2 has to give e1, e3, e5, so the order of the file list decides and not the order of
// selecting.
TEST_F(SaveTest, TheSourceListNamesTheSelectedFilesInListOrder) {
    const fs::path folder = out.mkdir("five");
    for (const char* n : {"e1", "e2", "e3", "e4", "e5"})
        out.write(fs::path("five") / n, n);
    ASSERT_TRUE(fx.form->flbFileList->SetFolder(folder, nullptr));
    Select({4, 0, 2});
    const std::string f = folder.native();
    // The expected text is joined from single NUL characters, since a literal with NULs inside
    // would be cut at the first one when turned into a string.
    EXPECT_EQ(SelectedFilesList(*fx.form->flbFileList),
              f + "/e1" + '\0' + f + "/e3" + '\0' + f + "/e5" + '\0' + '\0');
    Select({});
    // With nothing selected just the closing NUL remains, so the result is one character long and
    // not empty.
    EXPECT_EQ(SelectedFilesList(*fx.form->flbFileList), std::string(1, '\0'));
}
