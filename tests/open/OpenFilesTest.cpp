/*
 * Checks how selected files and custom entries are opened, and what the user is told when that
 * fails. Open, or SetUp in the derived fixture, writes a disc, clicks through to the section and
 * clears the launches made so far. A test then selects something and triggers the action through
 * Run, a double click or the button, and compares the boxes with exact expected requests. Launches
 * happen in other processes, so tests wait for the ones they expect and use a last barrier launch
 * to count the rest.
 */
#include "actions/OpenFiles.h"
#include "launch/ShellOpen.h"
#include "open/Desktop.h"
#include "support/TestDisc.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

const char* const kNoProgram = "There is no program associated with the specified type of file";
const char* const kNotFound = "The file could not be found";

const MessageBoxRequest kNothingSelected{"Note",
                                         "Please select a file first, then click the Open button",
                                         MsgIcon::Information, MsgButtons::Ok};
const MessageBoxRequest kAcrobatQuestion{
    "Install Acrobat Reader?",
    "You do not have Acrobat Reader needed to view this file.  Would you like to install it?",
    MsgIcon::Question, MsgButtons::YesNo};
const MessageBoxRequest kPowerPointQuestion{
    "Install PowerPoint Viewer?",
    "You do not have PowerPoint Viewer needed to view this file.  Would you like to install it?",
    MsgIcon::Question, MsgButtons::YesNo};

// The name must be passed already in capitals, because the helper does not convert it; the
// expected capitals are thus spelled out in each test. Warning("GONE.TXT", kNotFound) gives the
// text "File: GONE.TXT", an empty line, then the reason.
MessageBoxRequest Warning(const std::string& capitals, const std::string& text) {
    return {"Warning", "File: " + capitals + "\r\n\r\n" + text, MsgIcon::Exclamation,
            MsgButtons::Ok};
}

// Resolves links in the temporary folder's path so that paths can be compared as text. The file
// must exist, or fs::canonical throws.
std::string Canonical(const fs::path& p) {
    return fs::canonical(p).string();
}

const std::string kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
const std::string kOle = std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
// The length is needed because the first byte is zero: built from the bare literal, the string
// would be empty.
const std::string kBinary = std::string("\x00\x01\x02\x03\xfe\xff", 6);

// A disc with one section "Files" holding the given files, opened as the user opens it.
class OpenSelectedFilesTest : public ::testing::Test {
protected:
    // Everything must be on the disc before the form starts, and the section is clicked before the
    // launches are cleared, so a test begins with a filled list and no launches.
    void Open(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, bytes] : files)
            disc.File("Files/" + name, bytes);
        // Both installers are present in every test that uses Open, so a count of zero launches
        // shows that none was started, not that none was there.
        disc.File("acrobat_installer.exe", "MZ installer");
        disc.File("powerpoint_installer.exe", "MZ installer");
        disc.WriteIni(IniWithSections({{0, "Files"}}));
        fx.Start(disc);
        fx.Click(fx.form->imgOka[0]);
        list = fx.form->flbFileList;
        Desktop().ClearLaunches();
    }
    // Replaces the whole selection; an empty list of names leaves nothing selected. The order of
    // the names has no effect on the order in the list. A name that is not listed fails the test,
    // but the assertion leaves only this function and the test body goes on.
    void Select(std::initializer_list<std::string> names) {
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, false);
        for (const std::string& n : names) {
            int index = -1;
            for (int i = 0; i < list->Count(); ++i)
                if (list->Name(i) == n)
                    index = i;
            ASSERT_GE(index, 0) << n;
            list->SetSelected(index, true);
        }
    }
    // Runs the action and returns the boxes it showed.
    std::vector<MessageBoxRequest> Run(void (*action)(frmMainForm&)) {
        // The boxes are kept for the whole test, so the count before the action marks where its
        // own boxes begin.
        const size_t before = fx.messages.shown.size();
        action(*fx.form);
        return {fx.messages.shown.begin() + static_cast<std::ptrdiff_t>(before),
                fx.messages.shown.end()};
    }
    // Every launch a test did not wait for would have started before this one: a last launch
    // through the text viewer, waited for, lets the count include them.
    size_t LaunchesAfterBarrier() {
        fs::path barrier = disc.File("barrier.txt", "barrier\n");
        EXPECT_GT(ShellOpen(0, barrier.string(), "", "", 1), 32);
        const size_t docs = Desktop().Launches("doc").size();
        Desktop().WaitForLaunches("doc", docs + 1);
        // Leaves out the barrier itself, so the result counts only what the test caused.
        return Desktop().TotalLaunches() - 1;
    }
    std::vector<std::string> Paths(const std::vector<RecordedLaunch>& launches) {
        std::vector<std::string> out;
        for (const RecordedLaunch& l : launches) {
            // Each file must get a launch of its own with one path; several paths in one launch
            // fail here.
            EXPECT_EQ(l.args.size(), 1u);
            out.push_back(l.args.empty() ? "" : l.args[0]);
        }
        return out;
    }
    std::string InFiles(const std::string& name) { return Canonical(disc.dir() / "Files" / name); }

    TestDisc disc;
    FormFixture fx;
    FileListControl* list = nullptr;
};

TEST_F(OpenSelectedFilesTest, NothingSelectedShowsTheNoteOnly) {
    Open({{"a.txt", "a\n"}});
    Select({});
    EXPECT_EQ(Run(OpenSelectedFiles), std::vector<MessageBoxRequest>{kNothingSelected});
    EXPECT_EQ(LaunchesAfterBarrier(), 0u);
}

TEST_F(OpenSelectedFilesTest, SelectedFilesOpenInListOrderInTheirFolder) {
    Open({{"d.txt", "d\n"}, {"b.doc", "b\n"}, {"a.txt", "a\n"}, {"c.txt", "c\n"}});
    Select({"d.txt", "a.txt", "b.doc"});

    // A double click on the list runs the action.
    const size_t before = fx.messages.shown.size();
    fx.form->flbFileList->onDoubleClick();
    EXPECT_EQ(fx.messages.shown.size(), before);

    auto launches = Desktop().WaitForLaunches("doc", 3);
    EXPECT_EQ(Paths(launches),
              (std::vector<std::string>{InFiles("a.txt"), InFiles("b.doc"), InFiles("d.txt")}));
    for (const RecordedLaunch& l : launches)
        EXPECT_EQ(l.cwd, Canonical(disc.dir() / "Files"));
    EXPECT_EQ(LaunchesAfterBarrier(), 3u);
}

// The queued No answers the question about a.pdf. The refusal skips only that file: b.txt still
// opens and is the one launch counted.
TEST_F(OpenSelectedFilesTest, PdfWithoutProgramAnsweredNoGoesOnWithTheNextFiles) {
    Open({{"a.pdf", kPdf}, {"b.txt", "b\n"}});
    Select({"a.pdf", "b.txt"});
    fx.messages.answers = {MsgAnswer::No};

    EXPECT_EQ(Run(OpenSelectedFiles), std::vector<MessageBoxRequest>{kAcrobatQuestion});

    EXPECT_EQ(Paths(Desktop().WaitForLaunches("doc", 1)),
              std::vector<std::string>{InFiles("b.txt")});
    EXPECT_EQ(LaunchesAfterBarrier(), 1u); // no installer
}

// A Yes ends the run through the selection, so the installer is the one launch and b.txt stays
// closed. The installer starts in the root of the disc, not in the Files folder.
TEST_F(OpenSelectedFilesTest, PdfWithoutProgramAnsweredYesRunsTheInstallerAndStops) {
    Open({{"a.pdf", kPdf}, {"b.txt", "b\n"}});
    Select({"a.pdf", "b.txt"});
    fx.messages.answers = {MsgAnswer::Yes};
    fx.Click(fx.form->imgOpenInstall); // the Open/Install button runs the same action

    // The click does not go through Run, so just the last box is compared.
    EXPECT_EQ(std::vector<MessageBoxRequest>(fx.messages.shown.end() - 1, fx.messages.shown.end()),
              std::vector<MessageBoxRequest>{kAcrobatQuestion});
    auto installer = Desktop().WaitForLaunches("winexe", 1);
    ASSERT_EQ(installer.size(), 1u);
    EXPECT_EQ(installer[0].args,
              std::vector<std::string>{Canonical(disc.dir() / "acrobat_installer.exe")});
    EXPECT_EQ(installer[0].cwd, Canonical(disc.dir().path()));
    EXPECT_EQ(LaunchesAfterBarrier(), 1u); // b.txt is not opened
}

// Shows which names bring the offer of a viewer. SLIDES.PPT does, whatever its case, while
// deck.pptx, a name without an extension and a..ppt with its double dot get the plain warning. The
// last two cases fix how capitals are made: é becomes É, and a byte that is not valid UTF-8 turns
// into the replacement character.
TEST_F(OpenSelectedFilesTest, FailedFilesLeadToTheQuestionOrTheWarning) {
    struct Case {
        std::string name;
        std::string bytes;
        MessageBoxRequest box;
    } cases[] = {
        {"SLIDES.PPT", kOle, kPowerPointQuestion},
        {"deck.pptx", kBinary, Warning("DECK.PPTX", kNoProgram)},
        {"Chapter1", kBinary, Warning("CHAPTER1", kNoProgram)},
        {"a..ppt", kOle, Warning("A..PPT", kNoProgram)},
        {"Résumé.bin", kBinary, Warning("RÉSUMÉ.BIN", kNoProgram)},
        {"caf\xe9.bin", kBinary, Warning("CAF\xef\xbf\xbd.BIN", kNoProgram)},
    };
    std::vector<std::pair<std::string, std::string>> files;
    for (const Case& c : cases)
        files.push_back({c.name, c.bytes});
    files.push_back({"gone.pdf", kPdf});
    files.push_back({"gone.txt", "text\n"});
    Open(files);
    // Listed, then removed before it is opened.
    fs::remove(disc.dir() / "Files" / "gone.pdf");
    fs::remove(disc.dir() / "Files" / "gone.txt");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Select({c.name});
        // Of these cases only SLIDES.PPT asks a question. Assigning the answers anew for each case
        // keeps them from piling up.
        fx.messages.answers = {MsgAnswer::No};
        EXPECT_EQ(Run(OpenSelectedFiles), std::vector<MessageBoxRequest>{c.box});
    }
    // A missing PDF still brings the Acrobat question, while a missing text file is reported as
    // not found.
    Select({"gone.pdf"});
    fx.messages.answers = {MsgAnswer::No};
    EXPECT_EQ(Run(OpenSelectedFiles), std::vector<MessageBoxRequest>{kAcrobatQuestion});
    Select({"gone.txt"});
    EXPECT_EQ(Run(OpenSelectedFiles),
              std::vector<MessageBoxRequest>{Warning("GONE.TXT", kNotFound)});
    EXPECT_EQ(LaunchesAfterBarrier(), 0u);
}

// The custom-entries view of the ninth section.
class OpenCustomEntryTest : public OpenSelectedFilesTest {
protected:
    // Hides nothing of the base fixture's helpers, but Open is not used here: all tests share this
    // one disc. Button 8 belongs to the ninth section, as the buttons count from zero.
    void SetUp() override {
        disc.File("Docs/Guide.pdf", kPdf);
        disc.File("Docs/notes.txt", "notes\n");
        disc.File("acrobat_installer.exe", "MZ installer");
        disc.File("Web/x.txt", "x\n");
        disc.WriteIni(IniWithSections({{8, "Web"}}, "show_custom_items=1\n"
                                                    "[ITEM_1]\nname=Guide\nfile=docs\\guide.pdf\n"
                                                    "button=install\n"
                                                    "[ITEM_2]\nname=Notes\nfile=Docs\\notes.txt\n"
                                                    "[ITEM_3]\nname=Lost\nfile=lost.ppt\n"));
        fx.Start(disc);
        fx.Click(fx.form->imgOka[8]);
        entries = fx.form->lstCustomEntries;
        Desktop().ClearLaunches();
    }
    ListBoxControl* entries = nullptr;
};

// Index 1 is ITEM_2. The working folder is the root of the disc, unlike a listed file, which
// starts in its own folder.
TEST_F(OpenCustomEntryTest, EntryOpensRelativeToTheDisc) {
    entries->SetSelectedIndex(1);
    const size_t before = fx.messages.shown.size();
    entries->onDoubleClick();
    EXPECT_EQ(fx.messages.shown.size(), before);

    auto launches = Desktop().WaitForLaunches("doc", 1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args, std::vector<std::string>{Canonical(disc.dir() / "Docs/notes.txt")});
    EXPECT_EQ(launches[0].cwd, Canonical(disc.dir().path()));
}

TEST_F(OpenCustomEntryTest, FailedEntryWarnsAndNeverOffersAnInstaller) {
    entries->SetSelectedIndex(0);
    EXPECT_EQ(Run(OpenCustomEntry),
              std::vector<MessageBoxRequest>{Warning("DOCS\\GUIDE.PDF", kNoProgram)});
    entries->SetSelectedIndex(2);
    fx.Click(fx.form->imgOpenInstall);
    EXPECT_EQ(fx.messages.shown.back(), Warning("LOST.PPT", kNotFound));
    EXPECT_EQ(LaunchesAfterBarrier(), 0u);
}

TEST_F(OpenCustomEntryTest, NothingSelectedShowsTheNote) {
    // Index -1 stands for no selection.
    entries->SetSelectedIndex(-1);
    EXPECT_EQ(Run(OpenCustomEntry), std::vector<MessageBoxRequest>{kNothingSelected});
}

} // namespace
