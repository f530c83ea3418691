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
    // Comparing two of these maps shows an entry that was added, removed, resized or given a new
    // time. Entries that are not regular files get size 0, because file_size has no usable answer
    // for a folder.
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> all;
    for (const auto& e : fs::recursive_directory_iterator(p)) {
        const auto size = e.is_regular_file() ? e.file_size() : 0;
        all[e.path().native()] = {size, fs::last_write_time(e.path())};
    }
    return all;
}

// Covers the three exit statuses: 0 when there are only notes, 1 when an error is found, and 2
// when the disc cannot be reached or no disc is named.
TEST(CheckCommandTest, ItNeedsNoDisplayAndEndsWithTheRightStatus) {
    TestDisc good;
    MakeGoodDisc(good);
    TestDisc broken;
    MakeGoodDisc(broken);
    // Each change causes one finding: the missing help file is the error, and a .pdf without its
    // installer is the warning. The added file also raises the chapter's count from 1 to 2.
    fs::remove(broken.dir() / "help.htm");
    broken.File("Manual/Chapter 1/a.pdf");
    TempDir home;
    // No DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM.
    const std::vector<std::string> env = {"HOME=" + home.path().native(), "PATH=/usr/bin:/bin"};

    const LauncherRun clean = RunLauncher({"--check", good.dir().path()}, env);
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_EQ(clean.out, "note: Manual: The section \"Heading 0\" lists 1 file in 1 chapter.\n"
                         "0 errors, 0 warnings, 1 note\n");
    EXPECT_EQ(clean.err, "");

    const LauncherRun bad = RunLauncher({"--check", broken.dir().path()}, env);
    EXPECT_EQ(bad.status, 1) << bad.err;
    EXPECT_EQ(
        bad.out,
        "note: Manual: The section \"Heading 0\" lists 2 files in 1 chapter.\n"
        "error: QV_Resources.ini [INIT] helpname: The help file \"help.htm\" is not on the "
        "disc: the Help button does nothing.\n"
        "warning: acrobat_installer.exe: The sections list 1 .pdf file, but "
        "\"acrobat_installer.exe\" is not on the disc: when such a file cannot be opened, the "
        "launcher offers to install its viewer, and then nothing happens.\n"
        "1 error, 1 warning, 1 note\n");

    // The same three findings in the same order as the plain output, but without the closing line
    // of totals.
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

    // This path was never created in the temporary home. The message belongs on the error stream,
    // so standard output has to stay empty.
    const LauncherRun unreadable = RunLauncher({"--check", (home / "nothing").native()}, env);
    EXPECT_EQ(unreadable.status, 2);
    EXPECT_EQ(unreadable.out, "");
    EXPECT_EQ(unreadable.err, "The disc folder or file \"" + (home / "nothing").native() +
                                  "\" does not exist or cannot be reached.\n");

    const LauncherRun usage = RunLauncher({"--check"}, env);
    EXPECT_EQ(usage.status, 2);
    // Only the start is compared, which leaves the rest of the usage text free to change.
    EXPECT_TRUE(usage.err.starts_with("usage: QV_Resources --check [--json] DISC")) << usage.err;
}

TEST(CheckCommandTest, AStartUpReportKeepsItsLinesInJsonAndIsOneLineOtherwise) {
    TestDisc disc;
    MakeGoodDisc(disc);
    std::string ini = GoodIni();
    // "Book=Test Book" is 14 characters and its line break the 15th, so the whole line goes and
    // the name is missing, not just empty. If GoodIni lost this line, find would give npos and
    // erase would throw.
    ini.erase(ini.find("Book=Test Book\n"), 15);
    disc.WriteIni(ini);
    const std::vector<std::string> env = {"PATH=/usr/bin:/bin"};
    const LauncherRun lines = RunLauncher({"--check", disc.dir().path()}, env);
    // Each run of line breaks in the report has become one space here; the JSON run below expects
    // the breaks themselves, as \r\n escapes.
    EXPECT_TRUE(lines.out.starts_with(
        "error: QV_Resources.ini [INIT] Book: The Book name is missing from the INI file. The "
        "correct syntax for this name/value pair is: Book=Book name\n"))
        << lines.out;
    // The options are given in the opposite order from the first test, so both orders are covered.
    const LauncherRun json = RunLauncher({"--json", "--check", disc.dir().path()}, env);
    EXPECT_NE(json.out.find("\"text\": \"The Book name is missing from the INI file.\\r\\n\\r\\n"
                            "The correct syntax for this name/value pair is:\\r\\nBook=Book "
                            "name\"}"),
              std::string::npos)
        << json.out;
}

TEST(CheckCommandTest, ACheckWritesNothingNotEvenTheImageCache) {
    TestDisc disc;
    MakeGoodDisc(disc);
    disc.File("Manual/Chapter 1/a.pdf");
    // The installer goes with the .pdf, so that the warning about a missing viewer does not arise.
    disc.File("acrobat_installer.exe");
    TempDir images;
    // The image lies outside the disc folder, so that it does not become part of its own contents,
    // and its folder can be watched separately for files written beside it.
    const fs::path iso = images / "disc.iso";
    MakeIso(disc.dir().path(), iso, {"-rockridge", "on", "-joliet", "on"});
    TempDir home;
    // The cache folder exists beforehand and XDG_CACHE_HOME points to it, so anything cached there
    // would show up in the checks at the end.
    home.mkdir(".cache");
    // Taken after all the set-up, or the test's own writes would count as changes.
    const auto discBefore = Snapshot(disc.dir().path());
    const auto imagesBefore = Snapshot(images.path());
    // The folder and the image made from it are checked in turn; the comparisons below cover both
    // runs together.
    for (const fs::path& argument : {disc.dir().path(), iso}) {
        const LauncherRun run =
            RunLauncher({"--check", argument.native()},
                        {"HOME=" + home.path().native(),
                         "XDG_CACHE_HOME=" + (home / ".cache").native(), "PATH=/usr/bin:/bin"});
        EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
    EXPECT_EQ(Snapshot(disc.dir().path()), discBefore);
    EXPECT_EQ(Snapshot(images.path()), imagesBefore);
    EXPECT_TRUE(fs::is_empty(home / ".cache"));
    EXPECT_EQ(Snapshot(home.path()).size(), 1u); // .cache itself, still empty
}

} // namespace
