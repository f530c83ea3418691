#include "actions/FindViewer.h"
#include "actions/OpenFiles.h"
#include "launch/ShellOpen.h"
#include "open/Desktop.h"
#include "open/SessionBus.h"
#include "support/TestDisc.h"
#include "support/Watchdog.h"

#include <QAbstractEventDispatcher>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace fs = std::filesystem;

// Boxes as readable text in failure messages.
void PrintTo(const MessageBoxRequest& box, std::ostream* out) {
    *out << "{\"" << box.title << "\", \"" << box.text << "\", icon " << static_cast<int>(box.icon)
         << ", buttons " << static_cast<int>(box.buttons) << "}";
}

namespace {

const char* const kNoProgram = "There is no program associated with the specified type of file";

// The two spaces after the first sentence belong to the expected text.
const MessageBoxRequest kAcrobatQuestion{
    "Install Acrobat Reader?",
    "You do not have Acrobat Reader needed to view this file.  Would you like to install it?",
    MsgIcon::Question, MsgButtons::YesNo};
const MessageBoxRequest kPowerPointQuestion{
    "Install PowerPoint Viewer?",
    "You do not have PowerPoint Viewer needed to view this file.  Would you like to install it?",
    MsgIcon::Question, MsgButtons::YesNo};

// The caller passes the name already in capitals; nothing is converted here. Warning("A.PDF",
// kNoProgram) gives "File: A.PDF", an empty line, then the sentence.
MessageBoxRequest Warning(const std::string& capitals, const std::string& text) {
    return {"Warning", "File: " + capitals + "\r\n\r\n" + text, MsgIcon::Exclamation,
            MsgButtons::Ok};
}

// The box for a desktop with neither a way to start the disc's installer nor a software centre.
MessageBoxRequest NoViewer(const std::string& capitals) {
    return Warning(capitals,
                   "No program that opens this kind of document is installed on this "
                   "computer.\r\n\r\n"
                   "The viewer installer on the disc is a program for Windows, which this system "
                   "cannot start.\r\n\r\n"
                   "A viewer can be installed from the system's software centre or package "
                   "manager.");
}

// Just the opening bytes of each kind of document. That is enough here, since the viewer that gets
// the file is a recorder and never reads it.
const std::string kPdf = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
const std::string kOle = std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);

// Resolves links, so that a temporary folder reached through one still compares equal to a
// launch's path. The file must exist, or fs::canonical throws.
std::string Canonical(const fs::path& p) {
    return fs::canonical(p).string();
}

// A disc with one section "Files", opened as the user opens it, on the test's desktop.
class ViewerTest : public ::testing::Test {
protected:
    // Files and ini are written before the form starts on the disc; the click then opens section
    // 0, whose files fill the list.
    void Open(const std::vector<std::pair<std::string, std::string>>& files,
              bool installers = true) {
        for (const auto& [name, bytes] : files)
            disc.File("Files/" + name, bytes);
        // Without these files Yes has no installer to start, even on a desktop that has a program
        // for it.
        if (installers) {
            disc.File("acrobat_installer.exe", "MZ installer");
            disc.File("powerpoint_installer.exe", "MZ installer");
        }
        disc.WriteIni(IniWithSections({{0, "Files"}}));
        fx.Start(disc);
        fx.Click(fx.form->imgOka[0]);
        // Later counts then cover only what the test itself opens.
        Desktop().ClearLaunches();
    }
    // Clears the old selection first, so a test can call this again for its next file.
    void Select(std::initializer_list<std::string> names) {
        FileListControl* list = fx.form->flbFileList;
        for (int i = 0; i < list->Count(); ++i)
            list->SetSelected(i, false);
        for (const std::string& n : names) {
            int index = -1;
            for (int i = 0; i < list->Count(); ++i)
                if (list->Name(i) == n)
                    index = i;
            // A name that is not listed ends this helper but not the calling test, and the names
            // after it stay unselected.
            ASSERT_GE(index, 0) << n;
            list->SetSelected(index, true);
        }
    }
    // Opens the selection with the given answers; returns the boxes shown until the request to
    // the software centre (if any) has ended, the event loop running meanwhile.
    std::vector<MessageBoxRequest> OpenAndWait(std::deque<MsgAnswer> answers) {
        // The list of boxes grows over the whole test, so the result is its tail. With one box
        // shown earlier, it starts at index 1.
        const size_t before = fx.messages.shown.size();
        fx.messages.answers = std::move(answers);
        OpenSelectedFiles(*fx.form);
        WaitForRequest();
        return {fx.messages.shown.begin() + static_cast<std::ptrdiff_t>(before),
                fx.messages.shown.end()};
    }
    // Returns at once if no request is running. Otherwise it must keep processing events, because
    // the reply that ends the request arrives through the event loop.
    void WaitForRequest() {
        Watchdog guard(std::chrono::seconds(30), "the software centre's reply");
        while (ViewerRequestRunning(*fx.form))
            QTest::qWait(5);
    }
    // Every launch a test did not wait for would have started before this one: a last launch
    // through the text viewer, waited for, lets the count include them.
    size_t LaunchesAfterBarrier() {
        fs::path barrier = disc.File("barrier.txt", "barrier\n");
        // As with ShellExecute, a result above 32 means the launch succeeded.
        EXPECT_GT(ShellOpen(0, barrier.string(), "", "", 1), 32);
        const size_t docs = Desktop().Launches("doc").size();
        Desktop().WaitForLaunches("doc", docs + 1);
        // Takes the barrier itself off: one viewer launch and the barrier make 2, returned as 1.
        return Desktop().TotalLaunches() - 1;
    }
    fs::path Applications() const { return Desktop().Root() / "data-home" / "applications"; }
    // Writes the program before handing out its path, so the desktop entry made from that path
    // names a file that exists. Its runs are counted under "viewer".
    fs::path Viewer() const {
        const fs::path viewer = Desktop().Root() / "bin" / "viewer";
        Desktop().WriteRecorder(viewer, "viewer");
        return viewer;
    }
    std::string InFiles(const std::string& name) { return Canonical(disc.dir() / "Files" / name); }

    // Declared before the form fixture and so destroyed after it: the disc's folder outlives the
    // window that shows it.
    TestDisc disc;
    FormFixture fx;
};

// On a desktop that cannot start Windows programs: what Yes to the viewer question leads to.
// Each row runs in a fresh process, since an installed viewer stays registered for the run.
struct Row {
    // Names the row in failures, both in the parent test and in the process that runs the row.
    const char* what;
    const char* file;       // the selected file that has no program; "z.txt" follows it
    const char* service;    // mode of the stand-in software centre; "" none, "no-bus" no bus
    const char* interfaces; // what the stand-in offers
    std::vector<std::string> calls;
    std::vector<MessageBoxRequest> boxes; // after the question
    // True expects exactly one launch, the viewer with the file; false expects no launch at all.
    bool opensInViewer;
};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = {
        {"Modify2 installs a viewer, the file opens once",
         "a.pdf",
         "install",
         "both",
         {Modify2Call("application/pdf")},
         {},
         true},
        {"the older Modify installs a viewer",
         "SLIDES.PPT",
         "install",
         "modify",
         {ModifyCall("application/vnd.ms-powerpoint")},
         {},
         true},
        {"the user cancels in the software centre",
         "a.pdf",
         "cancel",
         "both",
         {Modify2Call("application/pdf")},
         {},
         false},
        // An error the software centre answers itself follows its own page: no second box.
        {"the software centre reports a failure",
         "a.pdf",
         "error",
         "both",
         {Modify2Call("application/pdf")},
         {},
         false},
        {"the software centre has shown that it found nothing",
         "a.pdf",
         "page",
         "both",
         {Modify2Call("application/pdf")},
         {},
         false},
        // Gone without an answer: the launcher's own sentence, never the bus's message.
        {"the software centre goes away without answering",
         "a.pdf",
         "vanish",
         "both",
         {Modify2Call("application/pdf")},
         {NoViewer("A.PDF")},
         false},
        {"success, yet still no program: the ordinary warning",
         "a.pdf",
         "succeed",
         "both",
         {Modify2Call("application/pdf")},
         {Warning("A.PDF", kNoProgram)},
         false},
        {"no software centre on the bus", "a.pdf", "", "", {}, {NoViewer("A.PDF")}, false},
        {"no session bus", "SLIDES.PPT", "no-bus", "", {}, {NoViewer("SLIDES.PPT")}, false},
    };
    return rows;
}

// Row 3, for example, runs as "software-centre:3", and 0 is the exit code of a passing run. A
// failed row does not stop the later ones.
TEST(SoftwareCentre, EveryRowInAFreshProcess) {
    for (size_t i = 0; i < Rows().size(); ++i)
        EXPECT_EQ(
            RunTestsInFreshProcess("SoftwareCentreRow.*", "software-centre:" + std::to_string(i)),
            0)
            << Rows()[i].what;
}

// Without the GLib event dispatcher the replies still reach the window.
TEST(SoftwareCentre, RepliesArriveWithoutTheGlibEventLoop) {
    // Set here because the child process inherits the environment and Qt reads the variable when
    // it creates its dispatcher. It is removed again so that processes started later are not
    // affected.
    setenv("QT_NO_GLIB", "1", 1);
    EXPECT_EQ(RunTestsInFreshProcess("SoftwareCentreRow.*", "software-centre:0"), 0);
    unsetenv("QT_NO_GLIB");
}

// A suite of its own, so that the filter "SoftwareCentreRow.*" picks the row test and not the
// tests that start processes, which would start them again without end.
class SoftwareCentreRow : public ViewerTest {};

TEST_F(SoftwareCentreRow, YesLeadsWhereTheRowSays) {
    const std::string variant = DesktopVariant();
    if (variant.rfind("software-centre:", 0) != 0)
        GTEST_SKIP() << "runs in a fresh process started by SoftwareCentre.EveryRowInAFreshProcess";
    // For "software-centre:1" the colon is at index 15, so the text from 16 on, "1", selects the
    // older Modify row. A number past the table makes at() throw.
    const Row& row = Rows().at(std::stoul(variant.substr(variant.find(':') + 1)));
    SCOPED_TRACE(row.what);
    // The toolkit's event loop runs GLib's main context, which delivers the replies; with
    // QT_NO_GLIB it does not, and the window drives that context itself.
    const bool glibLoop = QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib");
    // Guards the coverage: with the wrong dispatcher the row could pass without exercising the way
    // of delivery it is meant for.
    EXPECT_EQ(glibLoop, std::getenv("QT_NO_GLIB") == nullptr);

    const std::string service = row.service;
    std::optional<PrivateSessionBus> bus;
    std::optional<StandInSoftwareCentre> centre;
    if (service != "no-bus")
        bus.emplace();
    if (!service.empty() && service != "no-bus")
        centre.emplace(service, row.interfaces, Applications(), Viewer());

    // The table uses two file names, and whatever is not "a.pdf" is treated as a PowerPoint file.
    // A row with a third kind needs its own content and question here.
    const bool pdf = std::string(row.file) == "a.pdf";
    Open({{row.file, pdf ? kPdf : kOle}, {"z.txt", "z\n"}});
    // Text files do have a program here, as the barrier launch shows, so z.txt would be launched
    // if opening went on past the first file.
    Select({row.file, "z.txt"});
    std::vector<MessageBoxRequest> expected{pdf ? kAcrobatQuestion : kPowerPointQuestion};
    expected.insert(expected.end(), row.boxes.begin(), row.boxes.end());
    EXPECT_EQ(OpenAndWait({MsgAnswer::Yes}), expected);
    if (centre) {
        // With "both" offered only the Modify2 line is expected, so a further try through Modify
        // would fail the row.
        EXPECT_EQ(centre->Calls(), row.calls);
    }

    if (row.opensInViewer) {
        // The viewer is a separate process and may record its start after the request has ended.
        auto launches = Desktop().WaitForLaunches("viewer", 1);
        ASSERT_EQ(launches.size(), 1u);
        EXPECT_EQ(launches[0].args, std::vector<std::string>{InFiles(row.file)});
    }
    // Nothing else: not the installer, not z.txt, not the file a second time.
    EXPECT_EQ(LaunchesAfterBarrier(), row.opensInViewer ? 1u : 0u);
    // A total of 1 could be some other program; this count ties it to the viewer.
    EXPECT_EQ(Desktop().Launches("viewer").size(), row.opensInViewer ? 1u : 0u);
}

// On the test's normal desktop, which has a program for Windows installers.
class ViewerInstallerTest : public ViewerTest {
protected:
    PrivateSessionBus bus;
};

TEST_F(ViewerInstallerTest, AnInstallerTheDesktopCanStartRunsWithoutTheSoftwareCentre) {
    StandInSoftwareCentre centre("cancel", "both", Applications(), Viewer());
    Open({{"a.pdf", kPdf}, {"b.txt", "b\n"}});
    Select({"a.pdf", "b.txt"});
    EXPECT_EQ(OpenAndWait({MsgAnswer::Yes}), std::vector<MessageBoxRequest>{kAcrobatQuestion});

    auto installer = Desktop().WaitForLaunches("winexe", 1);
    ASSERT_EQ(installer.size(), 1u);
    EXPECT_EQ(installer[0].args,
              std::vector<std::string>{Canonical(disc.dir() / "acrobat_installer.exe")});
    EXPECT_EQ(installer[0].cwd, Canonical(disc.dir().path()));
    EXPECT_EQ(LaunchesAfterBarrier(), 1u);
    EXPECT_TRUE(centre.Calls().empty());
}

TEST_F(ViewerInstallerTest, AnInstallerNotOnTheDiscLeadsToTheSoftwareCentre) {
    StandInSoftwareCentre centre("cancel", "both", Applications(), Viewer());
    TempDir outside;
    // A real file, so the link made below is not dangling: it is passed over for where it leads,
    // not for leading nowhere.
    const fs::path elsewhere = outside.write("acrobat_installer.exe", "MZ installer");
    struct Case {
        const char* what;
        bool linkOffTheDisc;
    } cases[] = {{"missing", false}, {"a link off the disc", true}};
    Open({{"a.pdf", kPdf}}, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Does nothing but return false when there is no such file, so each case starts without an
        // installer.
        fs::remove(disc.dir() / "acrobat_installer.exe");
        if (c.linkOffTheDisc)
            fs::create_symlink(elsewhere, disc.dir() / "acrobat_installer.exe");
        Select({"a.pdf"});
        // A cancelled request adds no box, which leaves the question alone.
        EXPECT_EQ(OpenAndWait({MsgAnswer::Yes}), std::vector<MessageBoxRequest>{kAcrobatQuestion});
    }
    // Calls add up over the loop: two cases, one identical call each.
    EXPECT_EQ(centre.Calls(), std::vector<std::string>(2, Modify2Call("application/pdf")));
    EXPECT_EQ(LaunchesAfterBarrier(), 0u);
}

TEST_F(ViewerInstallerTest, TheWindowRunsOnWhileTheSoftwareCentreIsOpen) {
    StandInSoftwareCentre centre("hold", "both", Applications(), Viewer());
    Open({{"a.pdf", kPdf}, {"SLIDES.PPT", kOle}}, false);
    Select({"a.pdf"});
    fx.messages.answers = {MsgAnswer::Yes};
    OpenSelectedFiles(*fx.form);
    ASSERT_TRUE(ViewerRequestRunning(*fx.form));

    // The call reaches the software centre and stays there, while timers fire.
    bool fired = false;
    QTimer::singleShot(20, [&fired] { fired = true; });
    {
        Watchdog guard(std::chrono::seconds(30), "the call to reach the software centre");
        while (centre.Calls().empty() || !fired)
            QTest::qWait(5);
    }
    EXPECT_TRUE(ViewerRequestRunning(*fx.form));

    // A second Open meanwhile is told so and starts no second call.
    Select({"SLIDES.PPT"});
    fx.messages.answers = {MsgAnswer::Yes};
    const size_t before = fx.messages.shown.size();
    OpenSelectedFiles(*fx.form);
    QTest::qWait(100);
    EXPECT_EQ(std::vector<MessageBoxRequest>(fx.messages.shown.begin() +
                                                 static_cast<std::ptrdiff_t>(before),
                                             fx.messages.shown.end()),
              (std::vector<MessageBoxRequest>{
                  kPowerPointQuestion,
                  {"Note",
                   "File: SLIDES.PPT\r\n\r\nThe software centre has not answered yet about an "
                   "earlier file. Finish there first, then open this file again.",
                   MsgIcon::Information, MsgButtons::Ok}}));
    EXPECT_EQ(centre.Calls(), std::vector<std::string>{Modify2Call("application/pdf")});

    // The user closes the software centre: nothing more happens.
    const size_t shown = fx.messages.shown.size();
    centre.Release();
    WaitForRequest();
    EXPECT_EQ(fx.messages.shown.size(), shown);
    EXPECT_EQ(LaunchesAfterBarrier(), 0u);
}

TEST_F(ViewerInstallerTest, OtherFilesAndCustomEntriesNeverAsk) {
    StandInSoftwareCentre centre("install", "both", Applications(), Viewer());
    disc.File("Docs/Guide.pdf", kPdf);
    disc.File("Web/x.txt", "x\n");
    // The same bytes as SLIDES.PPT elsewhere, which does bring the question; only the name
    // differs.
    disc.File("Files/deck.pptx", kOle);
    // The section numbers are also the indexes of the buttons clicked below, 0 for the file list
    // and 8 for the custom entries.
    disc.WriteIni(IniWithSections({{0, "Files"}, {8, "Web"}},
                                  "show_custom_items=1\n"
                                  "[ITEM_1]\nname=Guide\nfile=Docs\\Guide.pdf\nbutton=install\n"));
    fx.Start(disc);
    fx.Click(fx.form->imgOka[0]);
    Select({"deck.pptx"});
    EXPECT_EQ(OpenAndWait({}), std::vector<MessageBoxRequest>{Warning("DECK.PPTX", kNoProgram)});

    fx.Click(fx.form->imgOka[8]);
    fx.form->lstCustomEntries->SetSelectedIndex(0);
    const size_t before = fx.messages.shown.size();
    fx.Click(fx.form->imgOpenInstall);
    // Lets a request started by mistake finish, so that its call and boxes are counted below.
    WaitForRequest();
    EXPECT_EQ(std::vector<MessageBoxRequest>(fx.messages.shown.begin() +
                                                 static_cast<std::ptrdiff_t>(before),
                                             fx.messages.shown.end()),
              std::vector<MessageBoxRequest>{Warning("DOCS\\GUIDE.PDF", kNoProgram)});
    EXPECT_TRUE(centre.Calls().empty());
}

} // namespace
