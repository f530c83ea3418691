// The check of a disc: the sample disc is clean; each small broken disc, as a folder and as a
// disc image, gives its one finding in the launcher's own words and the right exit status.
#include "CheckFixture.h"

#include "browse/FolderWarning.h"
#include "config/ConfigReports.h"
#include "startup/StartupPictures.h"
#include "support/ImageFixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Plants faults on small throwaway discs, runs CheckDisc on them and compares the findings, the
// closing sentence and the status. MakeGoodDisc lays down a disc without problems, a row of
// BrokenDiscs changes one thing on it, and Problems drops the notes before the lists are compared
// whole, so an extra or reordered finding fails too. Status 0 means no error, though there may be
// warnings; 1 means an error was found; 2 means that no disc could be read, and then the sentence
// carries the reason. Replaced fails the test when the piece to swap is absent, because otherwise
// a row would quietly run without its fault.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

const std::string kProgram =
    "The file would be started as a program when opened (its name says program, it has an "
    "execute bit and it begins like a program); every other file opens with the desktop's "
    "program for its type.";

// The first line still belongs to [INIT]; the heading after it opens a new section, so an [INIT]
// setting added below that heading would land in [ITEM_1].
const std::string kCustom = "show_custom_items=1\n[ITEM_1]\nname=Guide\nfile=Web\\guide.htm\n"
                            "button=open\n";

// One row of the table. `make` runs after MakeGoodDisc and may rely on its files; the other fields
// describe the single problem that must come out.
struct BrokenDisc {
    const char* what;
    std::function<void(const TestDisc&)> make; // on top of the good disc
    // Also decides the expected status: 1 for an error, 0 for a warning.
    Severity severity;
    // Compared exactly: a path relative to the disc, or the .ini name with section and key. Bytes
    // that are not UTF-8 appear as \xNN and a backslash is doubled, so the byte E9 followed by a
    // backslash reads \xE9\\.
    std::string where;
    // The text; for a text that names the disc folder, made from it.
    std::function<std::string(const std::string& appFolder)> text;
    // Last and defaulted, so that a row names it only to opt out of the image pass.
    bool asImage = true; // the fault survives being written into an image
};

// For texts that name no disc folder: the returned function ignores its argument. It holds its own
// copy of the string, since the parameter is gone by the time the row is run.
std::function<std::string(const std::string&)> Text(std::string text) {
    return [text](const std::string&) { return text; };
}

// The words of start-up's "Warning" box for one picture, and the line before the reason.
std::string StartupBox(const std::string& path) {
    // The caller passes the full path, application folder included, and appends the reason after
    // the blank line that the two line ends make.
    return MakeMissingPicturesWarning({path}).text + "\r\n\r\n";
}

// Many expected texts come from the same Make... functions that start-up's reports use, so a
// change of wording there carries over to these rows. The `make` functions only run when the test
// calls them, but arguments given to Text are evaluated while the table is built.
std::vector<BrokenDisc> BrokenDiscs() {
    return {
        {"a missing setting",
         [](const TestDisc& d) { d.WriteIni(Replaced(GoodIni(), "Book=Test Book\n", "")); },
         Severity::Error, "QV_Resources.ini [INIT] Book",
         Text(MakeConfigReport(ConfigReport::B).text)},
        {"a missing heading",
         [](const TestDisc& d) { d.WriteIni(Replaced(GoodIni(), "Oka0_Heading=Heading 0\n", "")); },
         Severity::Error, "QV_Resources.ini [INIT] Oka0_Heading",
         Text(MakeConfigReport(ConfigReport::H, 0).text)},
        {"a missing Show_Oka line",
         [](const TestDisc& d) { d.WriteIni(Replaced(GoodIni(), "Show_Oka3=0\n", "")); },
         Severity::Error, "QV_Resources.ini [INIT] Show_Oka3",
         Text(MakeConfigReport(ConfigReport::S, 3).text)},
        {"a value out of range",
         [](const TestDisc& d) {
             // The key is present here, unlike in the row before, so the report is a different
             // one: it quotes the value as written and the form that is accepted.
             d.WriteIni(Replaced(GoodIni(), "Show_Oka2=0\n", "Show_Oka2=99999\n"));
         },
         Severity::Error, "QV_Resources.ini [INIT] Show_Oka2",
         Text(MakeOutOfRangeReport("Show_Oka2", "99999", "Show_Oka2 = 1 [or 0]").text)},
        {"a missing picture",
         [](const TestDisc& d) { fs::remove(d.dir() / "buttons/btn_save.gif"); }, Severity::Error,
         "buttons/btn_save.gif",
         [](const std::string& app) {
             return StartupBox(app + "buttons/btn_save.gif") + "No such file or directory.";
         }},
        {"a missing hover picture",
         [](const TestDisc& d) { fs::remove(d.dir() / "buttons/manual_over.gif"); },
         Severity::Error, "buttons/manual_over.gif",
         [](const std::string& app) {
             return StartupBox(app + "buttons/manual_over.gif") + "No such file or directory.";
         }},
        // Start-up does not read it before it is shown; the check decodes every picture.
        {"a hover picture that does not decode",
         [](const TestDisc& d) { d.File("buttons/manual_over.gif", "GIF89a broken"); },
         Severity::Error, "buttons/manual_over.gif",
         [](const std::string& app) {
             // The file exists and begins with a GIF signature, so the reason is the failed
             // decoding, not a missing file.
             return StartupBox(app + "buttons/manual_over.gif") + "Unable to read image data.";
         }},
        {"a picture that is a folder",
         [](const TestDisc& d) {
             // The good disc has a file of this name, and a folder cannot be created while it is
             // there.
             fs::remove(d.dir() / "buttons/btn_exit.gif");
             d.Folder("buttons/btn_exit.gif");
         },
         Severity::Error, "buttons/btn_exit.gif",
         [](const std::string& app) {
             return StartupBox(app + "buttons/btn_exit.gif") + "Not a regular file.";
         },
         false},
        {"a section folder that is missing",
         [](const TestDisc& d) {
             // Only the setting changes; the folder "Manual" stays on the disc. The finding is
             // placed at the folder the setting names, not at the .ini key.
             d.WriteIni(Replaced(GoodIni(), "Oka0_Folder=Manual", "Oka0_Folder=Handbook"));
         },
         Severity::Error, "Handbook",
         [](const std::string& app) {
             // The reason goes in without a full stop, because UnreadableFolderText puts it in
             // brackets and ends the sentence itself. The picture rows append their reason last
             // and so bring their own.
             return UnreadableFolderText(app + "Handbook", "No such file or directory");
         }},
        {"an empty section",
         [](const TestDisc& d) { fs::remove_all(d.dir() / "Manual/Chapter 1"); }, Severity::Warning,
         "Manual", Text("Sorry, there are no Heading 0 on this CD.")},
        {"an empty chapter", [](const TestDisc& d) { d.Folder("Manual/Chapter 2"); },
         Severity::Warning, "Manual/Chapter 2",
         Text("The chapter is listed empty: it holds no file the launcher lists.")},
        {"an empty sub-chapter",
         [](const TestDisc& d) {
             // Part B holds a file, so Chapter 2 itself is not empty and only Part A is reported.
             d.File("Manual/Chapter 2/Part B/b.txt");
             d.Folder("Manual/Chapter 2/Part A");
         },
         Severity::Warning, "Manual/Chapter 2/Part A",
         Text("The sub-chapter entry is listed empty: it holds no file the launcher lists.")},
        {"files beside the chapters", [](const TestDisc& d) { d.File("Manual/loose.txt"); },
         Severity::Warning, "Manual",
         Text("1 file lies in this folder beside its chapters: the launcher does not list it.")},
        {"a custom entry whose file is missing",
         [](const TestDisc& d) {
             // The folder is made without guide.htm, so the file alone is missing. The expected
             // text shows the entry's path in capitals, although the .ini has it in mixed case.
             d.WriteIni(GoodIni(kCustom, 8));
             d.Folder("Web");
         },
         Severity::Error, "QV_Resources.ini [ITEM_1] file",
         Text("File: WEB\\GUIDE.HTM\r\n\r\nThe file could not be found")},
        {"a custom entry with an unknown button",
         [](const TestDisc& d) {
             // guide.htm is put on the disc here; otherwise the missing file would add a second
             // finding.
             d.WriteIni(GoodIni(Replaced(kCustom, "button=open", "button=launch"), 8));
             d.File("Web/guide.htm");
         },
         Severity::Warning, "QV_Resources.ini [ITEM_1] button",
         Text("The button value \"launch\" is neither \"open\" nor \"install\": the Open/Install "
              "button keeps the picture it had.")},
        {"a missing help file", [](const TestDisc& d) { fs::remove(d.dir() / "help.htm"); },
         Severity::Error, "QV_Resources.ini [INIT] helpname",
         Text("The help file \"help.htm\" is not on the disc: the Help button does nothing.")},
        {"a web address that is none",
         [](const TestDisc& d) {
             d.WriteIni(Replaced(GoodIni(), "URL=www.example.com", "URL=example.com/book"));
         },
         Severity::Error, "QV_Resources.ini [INIT] URL",
         Text("The book's web address \"example.com/book\" is not a web address (it has no scheme "
              "such as \"https:\" and does not start with \"www.\"): the link on the home view "
              "cannot open it.")},
        {"a PDF without its viewer's installer",
         [](const TestDisc& d) { d.File("Manual/Chapter 1/a.pdf"); }, Severity::Warning,
         "acrobat_installer.exe",
         Text("The sections list 1 .pdf file, but \"acrobat_installer.exe\" is not on the disc: "
              "when such a file cannot be opened, the launcher offers to install its viewer, and "
              "then nothing happens.")},
        {"a program",
         [](const TestDisc& d) {
             // The three signs named in kProgram are needed together: the .sh name, the execute
             // bit and the "#!" at the start.
             fs::permissions(d.File("Manual/Chapter 1/run.sh", "#!/bin/sh\necho hi\n"),
                             fs::perms::owner_all);
         },
         Severity::Warning, "Manual/Chapter 1/run.sh", Text(kProgram)},
        {"names that differ only in letter case",
         [](const TestDisc& d) { d.File("Manual/Chapter 1/NOTES.txt"); }, Severity::Warning,
         "Manual/Chapter 1/NOTES.txt",
         Text("The names \"NOTES.txt\" and \"notes.txt\" differ only in letter case: a system that "
              "ignores letter case reaches only one of them, and where the launcher looks a name "
              "up without regard to letter case it takes \"NOTES.txt\".")},
        // Below: what only a folder can hold.
        {"a symbolic link off the disc",
         [](const TestDisc& d) {
             // The expected text holds the resolved target as well as the one written in the link.
             // fs::canonical throws for a path that does not exist, and it runs while the table is
             // built, so /etc/hostname must exist on the machine for the other rows to run too.
             fs::create_symlink("/etc/hostname", d.dir() / "Manual/Chapter 1/host.txt");
         },
         Severity::Warning, "Manual/Chapter 1/host.txt",
         Text("The symbolic link leads off the disc, to \"" +
              fs::canonical("/etc/hostname").string() +
              "\" (its target is \"/etc/hostname\"): the launcher neither lists, opens, runs nor "
              "copies it."),
         false},
        {"a symbolic link that leads nowhere",
         [](const TestDisc& d) {
             // A relative target is looked up from the link's own folder, and creating a link does
             // not require its target to exist.
             fs::create_symlink("gone.txt", d.dir() / "Manual/Chapter 1/old.txt");
         },
         Severity::Warning, "Manual/Chapter 1/old.txt",
         Text("The symbolic link leads nowhere (its target is \"gone.txt\"): the launcher leaves "
              "it out."),
         false},
        {"a FIFO",
         [](const TestDisc& d) {
             // ASSERT_EQ leaves only this lambda when it fails, not the test, and it compiles here
             // because the lambda returns nothing.
             ASSERT_EQ(mkfifo((d.dir() / "Manual/Chapter 1/pipe").c_str(), 0600), 0);
         },
         Severity::Warning, "Manual/Chapter 1/pipe",
         Text("The entry is a FIFO (named pipe), not a file: the launcher leaves it out."), false},
        {"a name that is not UTF-8",
         [](const TestDisc& d) { d.File("Manual/Chapter 1/caf\xE9\\.txt"); }, Severity::Warning,
         "Manual/Chapter 1/caf\\xE9\\\\.txt",
         Text("The name is not valid UTF-8: the launcher lists it with replacement characters "
              "(written here with \\xNN for each such byte)."),
         false},
        {"a name too long for Joliet",
         [](const TestDisc& d) {
             d.File("Manual/Chapter 1/" + std::string(60, 'a') + ".txt"); // 64: fits
             // 61 letters and the four characters of ".txt" make 65, one over the limit. The name
             // of 64 above must stay without a finding, which pins the limit from both sides.
             d.File("Manual/Chapter 1/" + std::string(61, 'b') + ".txt");
         },
         Severity::Warning, "Manual/Chapter 1/" + std::string(61, 'b') + ".txt",
         Text("The name has 65 characters: Joliet names hold at most 64, so an ISO 9660 image "
              "with Joliet names cannot hold it as it is."),
         false},
        {"a file of 4 GiB",
         [](const TestDisc& d) {
             const fs::path big = d.File("Manual/Chapter 1/big.dat", "");
             // 4 << 30 is 4294967296, one byte more than a 32-bit length can hold. The wide type
             // is needed because the shift would overflow an int.
             fs::resize_file(big, std::uintmax_t{4} << 30); // sparse: takes no room
         },
         Severity::Warning, "Manual/Chapter 1/big.dat",
         Text("The file has 4294967296 bytes: an ISO 9660 image holds files of 4 GiB or more "
              "only in several extents, which many systems cannot read."),
         false},
    };
}

TEST(CheckDiscTest, TheSampleDiscChecksClean) {
    const DiscCheck check = CheckDisc(CheckLauncherPath(), SampleDiscFolder());
    EXPECT_EQ(check.status, 0) << check.sentence;
    // No error; the warnings are the corners the sample disc shows on purpose: an empty
    // section, a file beside sub-chapters and a folder below the deepest list.
    const std::vector<Finding> expected = {
        {Severity::Warning, "Slides/Chapter 03",
         "1 file lies in this folder beside its sub-chapters: the launcher does not list it."},
        {Severity::Warning, "Slides/Chapter 03/Slides/Part B",
         "1 folder lies deeper than the launcher's lists reach: what it holds is never listed."},
        {Severity::Warning, "Video", "Sorry, there are no Video Clips on this CD."},
    };
    EXPECT_EQ(Problems(check.findings), expected) << FindingsAsLines(check.findings);
    // Every placed section says how many files it lists.
    int notes = 0;
    // The comparison yields a bool, which adds 1 for a matching note and 0 otherwise.
    for (const Finding& f : check.findings)
        notes += f.severity == Severity::Note && f.text.starts_with("The section \"");
    EXPECT_EQ(notes, 8);
}

// The ground for the table of broken discs: as the good disc has no problem of its own, a finding
// there comes from the row's change.
TEST(CheckDiscTest, TheGoodDiscChecksClean) {
    TestDisc disc;
    MakeGoodDisc(disc);
    const DiscCheck check = CheckDisc(CheckLauncherPath(), disc.dir().path());
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(Problems(check.findings), std::vector<Finding>{}) << FindingsAsLines(check.findings);
    // Stops the test here on a wrong count, since the next line reads the first element.
    ASSERT_EQ(check.findings.size(), 1u);
    EXPECT_EQ(check.findings[0], (Finding{Severity::Note, "Manual",
                                          "The section \"Heading 0\" lists 1 file in 1 chapter."}));
}

// Runs a row once on the folder and, where its fault can be stored in one, again on an image made
// from the same content.
TEST(CheckDiscTest, EachBrokenDiscGivesItsOneFindingAsAFolderAndAsAnImage) {
    for (const BrokenDisc& c : BrokenDiscs()) {
        for (const bool image : {false, true}) {
            if (image && !c.asImage)
                continue;
            SCOPED_TRACE(std::string(c.what) + (image ? " (image)" : " (folder)"));
            // Built anew for each pass, because `make` alters the disc and would otherwise be
            // applied to one that is already broken.
            TestDisc disc;
            MakeGoodDisc(disc);
            c.make(disc);
            // A folder apart from the disc, so that the image is not written into the tree it is
            // made from.
            TempDir out;
            fs::path argument = disc.dir().path();
            // The slash at the end matters: the rows append relative names directly, as in app +
            // "buttons/btn_save.gif".
            std::string appFolder = argument.native() + "/";
            if (image) {
                argument = out / "disc.iso";
                // Plain ISO 9660 would restrict the names. The extensions keep long and mixed-case
                // ones, and Rock Ridge also keeps the execute bit that the program row depends on.
                MakeIso(disc.dir().path(), argument, {"-rockridge", "on", "-joliet", "on"});
                // Texts treat the image file as if it were the disc's folder, giving paths such as
                // ".../disc.iso/buttons/btn_save.gif".
                appFolder = argument.native() + "/";
            }
            const DiscCheck check = CheckDisc(CheckLauncherPath(), argument);
            // The text can only be made now that the folder or image path is settled.
            const Finding expected{c.severity, c.where, c.text(appFolder)};
            EXPECT_EQ(Problems(check.findings), std::vector<Finding>{expected})
                << FindingsAsLines(check.findings);
            EXPECT_EQ(check.status, c.severity == Severity::Error ? 1 : 0);
        }
    }
}

// A link that leads off the disc is there: what it stops says so, rather than that nothing is
// there. The section folder, the configuration named on the command line, and the one a disc
// folder's search would take.
TEST(CheckDiscTest, WhatALinkOffTheDiscStopsSaysWhy) {
    TempDir outside;
    // The target is a readable folder with a chapter in it, so only its place off the disc can be
    // the reason for refusing it.
    outside.write("Elsewhere/Chapter 1/a.txt", "a\n");
    // A complete configuration: if the link were followed, the check would find its settings
    // instead of reporting it unreadable.
    const fs::path stolen = outside.write("QV_Resources.ini", GoodIni());
    const std::string why = "it leads off the disc through a symbolic link";

    TestDisc section;
    MakeGoodDisc(section);
    section.WriteIni(Replaced(GoodIni(), "Oka0_Folder=Manual", "Oka0_Folder=Outside"));
    fs::create_symlink(outside / "Elsewhere", section.dir() / "Outside");
    const DiscCheck folder = CheckDisc(CheckLauncherPath(), section.dir().path());
    const std::string app = section.dir().path().native() + "/";
    const Finding unreadable{Severity::Error, "Outside",
                             UnreadableFolderText(app + "Outside", why)};
    // Looks for this one finding and leaves room for others.
    EXPECT_NE(std::find(folder.findings.begin(), folder.findings.end(), unreadable),
              folder.findings.end())
        << FindingsAsLines(folder.findings);
    // Spells the sentence out, because the expected finding above was made with
    // UnreadableFolderText and would follow a mistake in its wording.
    EXPECT_EQ(unreadable.text, "The folder \"" + app + "Outside\" cannot be opened (" + why + ").");

    TestDisc ini;
    MakeGoodDisc(ini);
    fs::remove(ini.dir() / "QV_Resources.ini");
    fs::create_symlink(stolen, ini.dir() / "QV_Resources.ini");
    // Naming the file itself settles which configuration is meant, so the refusal is a finding and
    // the status is 1.
    const DiscCheck named = CheckDisc(CheckLauncherPath(), ini.dir() / "QV_Resources.ini");
    ASSERT_FALSE(named.findings.empty());
    EXPECT_EQ(named.findings.front().where, "QV_Resources.ini");
    EXPECT_TRUE(named.findings.front().text.ends_with("\" cannot be read: " + why + "."))
        << named.findings.front().text;
    EXPECT_EQ(named.status, 1);

    // Given only the folder, the check must first find a configuration. The link does not count as
    // one, so there is no disc to check: status 2 and a sentence instead of findings.
    const DiscCheck searched = CheckDisc(CheckLauncherPath(), ini.dir().path());
    EXPECT_EQ(searched.status, 2);
    EXPECT_TRUE(searched.sentence.ends_with(
        " \"QV_Resources.ini\" is there, but it leads off the disc through a symbolic link, which "
        "the launcher does not follow."))
        << searched.sentence;
}

TEST(CheckDiscTest, AMissingConfigurationIsStartUpsWarningThenEveryReportInOrder) {
    TestDisc disc;
    MakeGoodDisc(disc);
    fs::remove(disc.IniPath());
    // Named by its launcher, the disc is the launcher's folder; start-up then misses the .ini.
    const DiscCheck check =
        CheckDisc(CheckLauncherPath(), disc.File("QV_Resources.exe", "MZ launcher"));
    EXPECT_EQ(check.status, 1);
    // Only errors are collected, in the order they were found; warnings and notes do not affect
    // the comparison.
    std::vector<std::string> texts;
    for (const Finding& f : check.findings)
        if (f.severity == Severity::Error)
            texts.push_back(f.text);
    std::vector<std::string> expected = {
        MakeMissingIniWarning().text, MakeConfigReport(ConfigReport::B).text,
        MakeConfigReport(ConfigReport::D).text, MakeConfigReport(ConfigReport::I).text,
        MakeConfigReport(ConfigReport::U).text};
    // One report for each of the nine Show_Oka settings, 0 to 8. With the warning, the other six
    // reports and the help file, 17 texts are expected.
    for (int n = 0; n < 9; ++n)
        expected.push_back(MakeConfigReport(ConfigReport::S, n).text);
    expected.push_back(MakeConfigReport(ConfigReport::W1).text);
    expected.push_back(MakeConfigReport(ConfigReport::W2).text);
    // The default help file is missing too; no picture is.
    expected.push_back("The help file \"oka_help.chm\" is not on the disc: the Help button does "
                       "nothing.");
    EXPECT_EQ(texts, expected);
    // Checked over findings of any severity: nothing, not even a note, may come before the missing
    // .ini.
    EXPECT_EQ(check.findings.front().where, "QV_Resources.ini");
}

// Three ways to have no disc: a path that does not exist, a folder without a configuration, and a
// file that is not an image.
TEST(CheckDiscTest, ADiscThatCannotBeReadGivesStatusTwoAndOneSentence) {
    TempDir dir;
    dir.write("empty/readme.txt", "no configuration\n");
    dir.write("broken.iso", "not an image at all\n");
    for (const fs::path& argument : {dir / "missing", dir / "empty", dir / "broken.iso"}) {
        SCOPED_TRACE(argument.native());
        const DiscCheck check = CheckDisc(CheckLauncherPath(), argument);
        EXPECT_EQ(check.status, 2);
        EXPECT_TRUE(check.findings.empty());
        EXPECT_FALSE(check.sentence.empty());
        // The sentence must fit on one line and, as checked next, end with a full stop.
        EXPECT_EQ(check.sentence.find('\n'), std::string::npos);
        EXPECT_TRUE(check.sentence.ends_with(".")) << check.sentence;
    }
}

} // namespace
