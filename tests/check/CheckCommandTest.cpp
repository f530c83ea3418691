// `QV_Resources --check [--json] DISC` run as a program: no display, the exit status, the
// output forms, and nothing written.
#include "CheckFixture.h"

#include "support/ImageFixture.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

// Every entry below a folder with its size and modification time.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> Snapshot(const fs::path& p) {
    // Keyed by path, because the order in which a directory iterator visits entries is unspecified
    // and two snapshots must compare equal.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> all;
    for (const auto& e : fs::recursive_directory_iterator(p)) {
        // Folders get size 0, since file_size is meant for files; their modification time still
        // shows when an entry in them was added or removed.
        const auto size = e.is_regular_file() ? e.file_size() : 0;
        all[e.path().native()] = {size, fs::last_write_time(e.path())};
    }
    return all;
}

// Covers the three exit statuses: 0 when no error is found, 1 when there is one, and 2 when the
// check could not be run at all.
TEST(CheckCommandTest, ItNeedsNoDisplayAndEndsWithTheRightStatus) {
    TestDisc good;
    MakeGoodDisc(good);
    TestDisc broken;
    MakeGoodDisc(broken);
    // Each change to the good disc has its own effect: without help.htm there is an error, and
    // a.pdf without its viewer's installer gives a warning and raises the note's count from 1 file
    // to 2.
    fs::remove(broken.dir() / "help.htm");
    broken.File("Manual/Chapter 1/a.pdf");
    TempDir home;
    // No DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
    const std::vector<std::string> env = {"HOME=" + home.path().native(), "PATH=/usr/bin:/bin"};

    // A note alone leaves the status at 0. The expected text also fixes the singular and plural
    // forms: "1 file", "0 errors", "1 note".
    const LauncherRun clean = RunLauncher({"--check", good.dir().path()}, env);
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "note: Manual: The section \"Heading 0\" lists 1 file in 1 chapter.\n"
                         "0 errors, 0 warnings, 1 note\n");
    EXPECT_EQ(clean.err, "");

    const LauncherRun bad = RunLauncher({"--check", broken.dir().path()}, env);
    EXPECT_EQ(bad.status, 1) << bad.err;
    // The findings are not sorted by severity: the note comes before the error, and the warning
    // last.
    EXPECT_EQ(
        bad.out,
        "note: Manual: The section \"Heading 0\" lists 2 files in 1 chapter.\n"
        "error: QV_Resources.ini [INIT] helpname: The help file \"help.htm\" is not on the "
        "disc: the Help button does nothing.\n"
        "warning: acrobat_installer.exe: The sections list 1 .pdf file, but "
        "\"acrobat_installer.exe\" is not on the disc: when such a file cannot be opened, the "
        "launcher offers to install its viewer, and then nothing happens.\n"
        "1 error, 1 warning, 1 note\n");

    // The same three findings in the same order, but without the line of totals.
    const LauncherRun json = RunLauncher({"--check", "--json", broken.dir().path()}, env);
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json.out,
              "[\n"
              "  {\"severity\": \"note\", \"where\": \"Manual\", \"text\": \"The section "
              "\\\"Heading 0\\\" lists 2 files in 1 chapter.\"},\n"
              "  {\"severity\": \"error\", \"where\": \"QV_Resources.ini [INIT] helpname\", "
              "\"text\": \"The help file \\\"help.htm\\\" is not on the disc: the Help button does "
              "nothing.\"},\n"
              "  {\"severity\": \"warning\", \"where\": \"acrobat_installer.exe\", \"text\": \"The "
              "sections list 1 .pdf file, but \\\"acrobat_installer.exe\\\" is not on the disc: "
              "when such a file cannot be opened, the launcher offers to install its viewer, and "
              "then nothing happens.\"}\n"
              "]\n");

    // The path is never created. Without --json the sentence goes to standard error only, and
    // standard output stays empty.
    const LauncherRun unreadable = RunLauncher({"--check", (home / "nothing").native()}, env);
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, "The disc folder or file \"" + (home / "nothing").native() +
                                  "\" does not exist or cannot be reached.\n");

    // A missing DISC shares status 2 with an unreadable one. Just the start of the usage text is
    // compared, so the rest can change without breaking the test.
    const LauncherRun usage = RunLauncher({"--check"}, env);
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.starts_with("usage: QV_Resources --check [--json] DISC")) << usage.err;
}

TEST(CheckCommandTest, AStartUpReportKeepsItsLinesInJsonAndIsOneLineOtherwise) {
    TestDisc disc;
    MakeGoodDisc(disc);
    std::string ini = GoodIni();
    // "Book=Test Book\n" is 5 + 9 + 1 = 15 characters, so the whole line goes. If GoodIni no
    // longer held it, find would return npos and erase would throw, which fails the test instead
    // of checking an unchanged file.
    ini.erase(ini.find("Book=Test Book\n"), 15);
    disc.WriteIni(ini);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    const LauncherRun lines = RunLauncher({"--check", disc.dir().path()}, env);
    // The report contains line breaks, and a run of them becomes one space here: "\r\n\r\n" after
    // "INI file." as well as the single "\r\n" after "is:".
    EXPECT_TRUE(lines.out.starts_with(
        "error: QV_Resources.ini [INIT] Book: The Book name is missing from the INI file. The "
        "correct syntax for this name/value pair is: Book=Book name\n"))
        << lines.out;
    // The options come in the reverse order here, so this run also shows that --json may stand
    // before --check.
    const LauncherRun json = RunLauncher({"--json", "--check", disc.dir().path()}, env);
    EXPECT_NE(json.out.find("\"text\": \"The Book name is missing from the INI file.\\r\\n\\r\\n"
                            "The correct syntax for this name/value pair is:\\r\\nBook=Book "
                            "name\"}"),
              std::string::npos)
        << json.out;
}

// With --json, a disc that cannot be read and a wrong command line still give one JSON document
// (the sentence as its one error), the sentence still on standard error.
TEST(CheckCommandTest, WithJsonEveryRunPrintsOneDocument) {
    TempDir home;
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    // The name holds one backslash, which makes the two levels of escaping below visible.
    const std::string missing = (home / "no\\thing").native();
    const std::string sentence =
        "The disc folder or file \"" + missing + "\" does not exist or cannot be reached.";
    const LauncherRun unreadable = RunLauncher({"--check", "--json", missing}, env);
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.err, sentence + "\n");
    // "where" is escaped twice, first as a name and then as a JSON string, so the one backslash
    // becomes 2 and then 4. "text" quotes the path as it is and gets the JSON escaping alone,
    // which gives 2. The C++ literals double each of these again.
    EXPECT_EQ(unreadable.out, "[\n  {\"severity\": \"error\", \"where\": \"" +
                                  home.path().native() +
                                  "/no\\\\\\\\thing\", \"text\": \"The disc folder or file \\\"" +
                                  home.path().native() +
                                  "/no\\\\thing\\\" does not exist or cannot be reached.\"}\n]\n");

    const LauncherRun usage = RunLauncher({"--check", "--json"}, env);
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.starts_with("usage: QV_Resources --check [--json] DISC")) << usage.err;
    // No disc was named, so "where" is empty. Together with the check of the ending, this shows a
    // complete array around the usage text without fixing all its words.
    EXPECT_TRUE(usage.out.starts_with("[\n  {\"severity\": \"error\", \"where\": \"\", "
                                      "\"text\": \"usage: QV_Resources --check [--json] DISC"))
        << usage.out;
    EXPECT_TRUE(usage.out.ends_with("\"}\n]\n")) << usage.out;
}

// Names and texts from the disc cannot drive the terminal or reorder the line: C0 and C1
// control characters and the bidirectional controls are escaped in the lines, and kept exactly
// in the JSON.
TEST(CheckCommandTest, ControlCharactersAreEscapedInTheLinesAndExactInTheJson) {
    struct Case {
        const char* what;
        std::string raw;       // in a section heading and a file name
        std::string escaped;   // as the lines write it
        std::string json;      // as the JSON writes the heading
        std::string jsonWhere; // as the JSON writes the name (EscapeName's form)
    };
    // The literals before "31m" are split because a hex escape takes every hex digit that follows:
    // "\x9B31m" would read 9B31 as one value. The first row needs no split, as '[' is no hex
    // digit. That row is also the one where json and jsonWhere differ: the name's escape character
    // has become plain text before the JSON is written. The last row holds U+00A0, U+202F and
    // U+206A, each directly after the end of an escaped range, to catch a range that reaches one
    // too far.
    const Case cases[] = {
        {"escape (C0)", "\x1B[2J", "\\x1B[2J", "\\u001B[2J", "\\\\x1B[2J"},
        {"next line (C1)", "\xC2\x85", "\\u{0085}", "\xC2\x85", "\xC2\x85"},
        {"control sequence introducer (C1)",
         "\xC2\x9B"
         "31m",
         "\\u{009B}31m",
         "\xC2\x9B"
         "31m",
         "\xC2\x9B"
         "31m"},
        {"right-to-left override", "\xE2\x80\xAE", "\\u{202E}", "\xE2\x80\xAE", "\xE2\x80\xAE"},
        {"left-to-right embedding", "\xE2\x80\xAA", "\\u{202A}", "\xE2\x80\xAA", "\xE2\x80\xAA"},
        {"first strong isolate", "\xE2\x81\xA8", "\\u{2068}", "\xE2\x81\xA8", "\xE2\x81\xA8"},
        {"pop directional isolate", "\xE2\x81\xA9", "\\u{2069}", "\xE2\x81\xA9", "\xE2\x81\xA9"},
        {"what is no control stays", "\xC2\xA0\xE2\x80\xAF\xE2\x81\xAA",
         "\xC2\xA0\xE2\x80\xAF\xE2\x81\xAA", "\xC2\xA0\xE2\x80\xAF\xE2\x81\xAA",
         "\xC2\xA0\xE2\x80\xAF\xE2\x81\xAA"},
    };
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDisc disc;
        MakeGoodDisc(disc);
        std::string ini = GoodIni();
        // "=Heading 0" is 10 characters; the '=' ties the match to the value of an entry.
        ini.replace(ini.find("=Heading 0"), 10, "=Heading " + c.raw);
        disc.WriteIni(ini);
        // Two names that differ only in letter case give a finding that names the file.
        disc.File("Manual/Chapter 1/A" + c.raw + ".txt");
        // Needs a file system that tells letter case apart; otherwise both calls would name the
        // same file and there would be no finding.
        disc.File("Manual/Chapter 1/a" + c.raw + ".txt");

        const LauncherRun lines = RunLauncher({"--check", disc.dir().path()}, env);
        // The finding about the two names is a warning, and warnings without an error leave the
        // status at 0.
        EXPECT_EQ(lines.status, 0) << lines.err;
        EXPECT_NE(lines.out.find("note: Manual: The section \"Heading " + c.escaped + "\" lists"),
                  std::string::npos)
            << lines.out;
        // The name is written three times, once as the place and twice in the sentence, and has to
        // be escaped in each.
        EXPECT_NE(lines.out.find("warning: Manual/Chapter 1/A" + c.escaped + ".txt: The names \"A" +
                                 c.escaped + ".txt\" and \"a" + c.escaped + ".txt\""),
                  std::string::npos)
            << lines.out;

        const LauncherRun json = RunLauncher({"--check", "--json", disc.dir().path()}, env);
        // The heading is part of the sentence, so it gets the JSON escaping alone; the file name
        // in "where" below goes through the name escaping first.
        EXPECT_NE(json.out.find("The section \\\"Heading " + c.json + "\\\" lists"),
                  std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"where\": \"Manual/Chapter 1/A" + c.jsonWhere + ".txt\""),
                  std::string::npos)
            << json.out;
    }
}

TEST(CheckCommandTest, ACheckWritesNothingNotEvenTheImageCache) {
    TestDisc disc;
    MakeGoodDisc(disc);
    disc.File("Manual/Chapter 1/a.pdf");
    // This is the installer whose absence gives the .pdf warning in the first test.
    disc.File("acrobat_installer.exe");
    TempDir images;
    const fs::path iso = images / "disc.iso";
    // The image is made once the disc is complete and before the snapshots, so that its own
    // creation does not count as a change.
    MakeIso(disc.dir().path(), iso, {"-rockridge", "on", "-joliet", "on"});
    TempDir home;
    home.mkdir(".cache");
    const auto discBefore = Snapshot(disc.dir().path());
    const auto imagesBefore = Snapshot(images.path());
    // The same content is checked as a folder and as an image, since an image is the case where a
    // cache could be written.
    for (const fs::path& argument : {disc.dir().path(), iso}) {
        // HOME and XDG_CACHE_HOME lead to the same temporary .cache, so a cache written by either
        // route would end up where the checks below look.
        const LauncherRun run =
            RunLauncher({"--check", argument.native()},
                        {"HOME=" + home.path().native(),
                         "XDG_CACHE_HOME=" + (home / ".cache").native(), "PATH=/usr/bin:/bin"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    // Compared after both runs, so a write by either one shows, including a changed modification
    // time at an unchanged size.
    EXPECT_EQ(Snapshot(disc.dir().path()), discBefore);
    EXPECT_EQ(Snapshot(images.path()), imagesBefore);
    EXPECT_TRUE(fs::is_empty(home / ".cache"));
    EXPECT_EQ(Snapshot(home.path()).size(), 1u); // .cache itself, still empty
}

} // namespace
