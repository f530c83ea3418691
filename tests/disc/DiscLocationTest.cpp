/*
 * Builds small folder trees in a temporary folder, runs LocateDisc on them and compares its answer
 * with the one each tree should give. An answer takes one of three forms: a location (disc folder
 * and configuration file), a request to look at the media, or an error sentence. The executable's
 * path passed in is mostly dir/bin/QV_Resources, which no test creates: its folder and name are
 * what matter. Later tests turn to path limits, where one changes the process's current folder and
 * must restore it.
 */
#include "disc/DiscLocation.h"

#include "support/TempDir.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Googletest builds a new fixture object for each test, so each test works in its own TempDir and
// sees no files of another.
class DiscLocationTest : public ::testing::Test {
protected:
    // Joins as text, because the disc folder in a DiscLocation is compared with its trailing
    // slash. The caller supplies that slash: Folder("bin/") ends in "/bin/", while Folder("bin")
    // would match no expected disc folder.
    std::string Folder(const std::string& rel = "") const {
        return dir.path().native() + "/" + rel;
    }
    // For arguments that must succeed. A missing location is recorded with LocateDisc's own error
    // text, and the empty DiscLocation returned then lets the caller's comparison run instead of
    // reading an empty optional.
    DiscLocation Locate(const std::optional<std::filesystem::path>& arg) const {
        const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", arg);
        EXPECT_TRUE(r.location) << r.error;
        return r.location.value_or(DiscLocation{});
    }

    // Tests write to paths such as bin/A.ini without making bin first, so they count on write to
    // create the folders in between.
    TempDir dir;
};

TEST_F(DiscLocationTest, WithoutArgumentTheExecutablesFolderDecides) {
    // Beside its own configuration, or beside one disc's configuration found by the root rules.
    dir.write("bin/QV_Resources.ini", "x");
    // The file holds just "x": a configuration with the executable's own name needs no [INIT]
    // section.
    EXPECT_EQ(Locate(std::nullopt), (DiscLocation{Folder("bin/"), dir / "bin/QV_Resources.ini"}));
    dir.write("one/Biology.ini", "[INIT]\r\n");
    EXPECT_EQ(LocateDisc(dir / "one/QV_Resources", std::nullopt).location,
              (DiscLocation{Folder("one/"), dir / "one/Biology.ini"}));
    // The disc folder is the one holding the .ini, not the one holding autorun.inf:
    // setup\Start.exe leads to run/setup/Start.ini and so to the folder run/setup/.
    dir.write("run/autorun.inf", "[autorun]\r\nopen=setup\\Start.exe\r\n");
    dir.write("run/setup/Start.ini", "x");
    EXPECT_EQ(LocateDisc(dir / "run/QV_Resources", std::nullopt).location,
              (DiscLocation{Folder("run/setup/"), dir / "run/setup/Start.ini"}));
    // An extension on the executable is replaced, not extended: QV_Resources.bin looks for
    // QV_Resources.ini, not QV_Resources.bin.ini.
    const DiscLocationResult withExt = LocateDisc(dir / "bin/QV_Resources.bin", std::nullopt);
    EXPECT_EQ(withExt.location, (DiscLocation{Folder("bin/"), dir / "bin/QV_Resources.ini"}));
}

TEST_F(DiscLocationTest, WithoutArgumentBesideSeveralConfigurationsAsItAlwaysWas) {
    // Several .ini files with INIT: the own name, so that start-up reports it missing.
    dir.write("bin/A.ini", "[INIT]\r\n");
    dir.write("bin/B.ini", "[INIT]\r\n");
    const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", std::nullopt);
    EXPECT_FALSE(r.lookAtMedia);
    // This file was never written, so a location is no proof that its configuration file exists.
    EXPECT_EQ(r.location, (DiscLocation{Folder("bin/"), dir / "bin/QV_Resources.ini"}));
}

TEST_F(DiscLocationTest, WithoutArgumentAndNoConfigurationTheMediaAreAsked) {
    dir.write("bin/other.ini", "[other]\r\n");
    // A folder whose only .ini lacks [INIT] and a folder that does not exist must give the same
    // answer.
    for (const auto& exe : {dir / "bin/QV_Resources", dir / "none/QV_Resources"}) {
        const DiscLocationResult r = LocateDisc(exe, std::nullopt);
        EXPECT_TRUE(r.lookAtMedia);
        EXPECT_FALSE(r.location);
    }
}

TEST(DiscLocationInRoot, TheFolderHoldingTheIniIsTheDiscFolder) {
    // A root of "/" already ends in a slash, so none may be added: "//QV_Resources.ini" would fail
    // the comparison.
    EXPECT_EQ(LocationInRoot("/", RootConfiguration{"", "QV_Resources.ini"}),
              (DiscLocation{"/", "/QV_Resources.ini"}));
    EXPECT_EQ(LocationInRoot("/media/u/DISC", RootConfiguration{"setup", "Start.ini"}),
              (DiscLocation{"/media/u/DISC/setup/", "/media/u/DISC/setup/Start.ini"}));
}

TEST_F(DiscLocationTest, LauncherOrIniFileArgument) {
    dir.write("disc/Biology.exe", "MZ");
    dir.write("disc/Biology.ini", "[INIT]\n");
    dir.write("other/CHEM.EXE", "MZ");
    dir.write("other/chem.ini", "[INIT]\n");
    EXPECT_EQ(Locate(dir / "disc/Biology.exe"),
              (DiscLocation{Folder("disc/"), dir / "disc/Biology.ini"}));
    EXPECT_EQ(Locate(dir / "disc/Biology.ini"),
              (DiscLocation{Folder("disc/"), dir / "disc/Biology.ini"}));
    // CHEM.EXE looks for CHEM.ini without regard to letter case, and the result carries the name
    // as it stands on the disc, chem.ini.
    EXPECT_EQ(Locate(dir / "other/CHEM.EXE"),
              (DiscLocation{Folder("other/"), dir / "other/chem.ini"}));
}

std::string LowerCaseExtension(const std::filesystem::path& p) {
    std::string e = p.extension().native();
    // std::tolower is undefined for negative values other than EOF, and a plain char above 127 may
    // be negative, hence the cast to unsigned char first.
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

TEST_F(DiscLocationTest, AFileArgumentIsALauncherByNameOrContentOrAnIni) {
    struct Case {
        std::string file;
        std::string bytes;
        bool taken; // as the disc's launcher or .ini: its folder and Name.ini
    };
    // Binary contents are given with their length, as a string made from the bare literal would
    // stop at its first NUL: "MZ\x90\0" would lose its fourth byte. The one-byte file "M" checks
    // content too short to hold both letters of "MZ". No .ini is written beside the launchers, so
    // a taken case tests the path derived from the name and not a file found there.
    const Case cases[] = {
        {"d1/Start.Exe", "not a program", true},        // the name decides, in any letter case
        {"d2/Setup", std::string("MZ\x90\0", 4), true}, // a Windows program without extension
        {"d3/Course.INI", "[INIT]\r\n", true},
        {"d4/floppy.img", std::string("\xEB\x3C\x90MSDOS5.0", 11), false}, // a FAT image
        {"d5/readme.txt", "read me", false},
        {"d6/empty", "", false},
        {"d7/M", "M", false},
        {"d8/autorun.inf", "[autorun]\r\nopen=Start.exe\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path file = dir.write(c.file, c.bytes);
        const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", file);
        // Traced for two cases: d2/Setup has no extension, so its stem gives d2/Setup.ini;
        // d3/Course.INI is itself the configuration and keeps its spelling.
        if (c.taken) {
            // Name.ini beside it, found without regard to letter case.
            const std::string ini = LowerCaseExtension(file) == ".ini"
                                        ? file.filename().native()
                                        : file.stem().native() + ".ini";
            EXPECT_EQ(r.location,
                      (DiscLocation{file.parent_path().native() + "/", file.parent_path() / ini}));
            continue;
        }
        EXPECT_FALSE(r.location);
        // A refused argument ends in an error; the media are not searched in its place.
        EXPECT_FALSE(r.lookAtMedia);
        EXPECT_EQ(r.error, "QV_Resources cannot open \"" + file.string() +
                               "\": it expects a disc folder, a disc image (.iso), or the disc's "
                               "launcher (.exe) or .ini file.");
    }
    // A FIFO is told by its name alone: its content is never read.
    const std::filesystem::path fifo = dir / "d9/pipe";
    std::filesystem::create_directories(fifo.parent_path());
    // An assertion, because without the pipe the next check would pass merely for a missing file.
    // Opening a pipe that has no writer for reading normally blocks, so a launcher check that read
    // the content would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LocateDisc(dir / "bin/QV_Resources", fifo).location);
}

TEST_F(DiscLocationTest, FolderArgument) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string expected; // the configuration file's path in the folder
    };
    // The cases follow the order of the rules: own name, then autorun.inf, then the single [INIT]
    // file. The second and third also hold a configuration without [INIT], which a match by name
    // does not need.
    const Case cases[] = {
        {"own name wins",
         {{"QV_Resources.ini", "[INIT]\n"}, {"Other.ini", "[INIT]\n"}},
         "QV_Resources.ini"},
        {"own name in other letter case", {{"qv_resources.INI", "x"}}, "qv_resources.INI"},
        {"the program that autorun.inf starts",
         {{"Autorun.inf", "[AUTORUN]\nOpen=\"Disc\\Start.EXE\" /x\n"},
          {"disc/start.ini", "x"},
          {"Other.ini", "[INIT]\n"}},
         "disc/start.ini"},
        {"the single .ini with INIT",
         {{"Biology.ini", "[init]\nBook=B\n"}, {"desktop.ini", "[.ShellClassInfo]\n"}},
         "Biology.ini"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one TempDir, so each gets a numbered folder, disc0, disc1 and so on;
        // otherwise the files of an earlier case would take part in a later one.
        const std::string folder = "disc" + std::to_string(n++);
        dir.mkdir(folder);
        for (const auto& [name, text] : c.files)
            dir.write(folder + "/" + name, text);
        const std::filesystem::path ini = dir / folder / c.expected;
        const DiscLocation expected{ini.parent_path().native() + "/", ini};
        // A plain path, a trailing slash and a trailing "/./" must all give the same location,
        // with none of the extra parts left in it.
        EXPECT_EQ(Locate(dir / folder), expected);
        EXPECT_EQ(Locate(Folder(folder + "/")), expected);
        EXPECT_EQ(Locate(Folder(folder + "/./")), expected);
    }
}

TEST_F(DiscLocationTest, FolderArgumentWithoutConfigurationSaysWhatWasLookedFor) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message; // after the folder's name
    };
    // The expected sentence is put together as own, then what autorun.inf led to, then init. For
    // open=setup\Start.exe arg the middle part names "setup/Start.ini": argument dropped,
    // backslash turned, extension replaced.
    const std::string own = ". It looked for \"QV_Resources.ini\", ";
    const std::string init = " and for a single .ini file with an [INIT] section.";
    const Case cases[] = {
        {"nothing",
         {{"notes.txt", "[INIT]\n"}},
         own + "for an autorun.inf that names a program" + init},
        {"a missing program",
         {{"autorun.inf", "[autorun]\nopen=setup\\Start.exe arg\n"}},
         own + "for \"setup/Start.ini\" (named after the program that autorun.inf starts)" + init},
        {"several INIT files",
         {{"A.ini", "[INIT]\n"}, {"B.ini", "[INIT]\n"}},
         own + "for an autorun.inf that names a program" + init +
             " It found more than one such file: \"A.ini\", \"B.ini\"."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "empty" + std::to_string(n++);
        dir.mkdir(folder);
        for (const auto& [name, text] : c.files)
            dir.write(folder + "/" + name, text);
        const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", dir / folder);
        EXPECT_FALSE(r.location);
        EXPECT_FALSE(r.lookAtMedia);
        EXPECT_EQ(r.error, "QV_Resources found no disc configuration in the folder \"" +
                               (dir / folder).string() + "\"" + c.message);
    }
}

TEST_F(DiscLocationTest, RelativePathLongerThanTheSystemLimit) {
    // Enough "../" to climb from the current folder to the root and past the path limit, then
    // down to the disc: the whole is refused by the system, its parts are not.
    dir.write("disc/QV_Resources.ini", "[INIT]\n");
    std::string up;
    // Going up from the root stays at the root, so surplus steps do no harm. With a PATH_MAX of
    // 4096 the loop ends after 1366 rounds at 4098 characters.
    while (up.size() <= PATH_MAX)
        up += "../";
    // relative_path drops the leading slash, so that up, which ends in a slash, and down join into
    // one path from the root.
    const std::string down = dir.path().relative_path().string();
    const DiscLocationResult found = LocateDisc(dir / "bin/QV_Resources", up + down + "/disc");
    ASSERT_TRUE(found.location) << found.error;
    // The path is resolved before comparing because the result holds the disc's real path, which
    // would differ if the temporary folder were reached through a symbolic link.
    const std::filesystem::path real = std::filesystem::canonical(dir / "disc");
    EXPECT_EQ(*found.location, (DiscLocation{real.native() + "/", real / "QV_Resources.ini"}));

    const DiscLocationResult file =
        LocateDisc(dir / "bin/QV_Resources", up + down + "/disc/QV_Resources.ini");
    ASSERT_TRUE(file.location) << file.error;
    EXPECT_EQ(file.location->configFile, real / "QV_Resources.ini");

    // The long climb itself must work here, so that the error names the missing last folder and
    // not the length.
    const DiscLocationResult missing = LocateDisc(dir / "bin/QV_Resources", up + down + "/none");
    EXPECT_FALSE(missing.location);
    EXPECT_NE(missing.error.find("does not exist"), std::string::npos) << missing.error;

    // One name of NAME_MAX + 1 characters is refused even when the path is walked part by part, so
    // this is where the length error is due.
    const DiscLocationResult tooLong =
        LocateDisc(dir / "bin/QV_Resources", up + down + "/" + std::string(NAME_MAX + 1, 'x'));
    EXPECT_FALSE(tooLong.location);
    EXPECT_EQ(tooLong.error, "The disc folder or file given on the command line has a path too "
                             "long for the system.");
}

// A short argument in a current folder so deep that the full path passes the system's limit:
// the disc cannot be used by its path, and the sentence says so truthfully.
TEST_F(DiscLocationTest, AShortArgumentWhoseFullPathIsTooLong) {
    // The current folder belongs to the whole process, so later tests would inherit the change. An
    // open descriptor leads back with fchdir, without needing a path.
    const int start = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(start, 0);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const std::string level(200, 'd');
    int depth = 0;
    std::size_t length = dir.path().native().size();
    // Each level adds 201 characters, its name and a slash, and is made and entered by its short
    // name, since the full path soon could not be passed. From a start of 20 characters and a
    // PATH_MAX of 4096, 21 levels reach 4241.
    while (length <= PATH_MAX) {
        ASSERT_EQ(mkdir(level.c_str(), 0700), 0);
        ASSERT_EQ(chdir(level.c_str()), 0);
        length += level.size() + 1;
        ++depth;
    }
    ASSERT_EQ(mkdir("disc", 0700), 0);
    FILE* ini = std::fopen("disc/QV_Resources.ini", "w");
    ASSERT_TRUE(ini);
    std::fputs("[INIT]\n", ini);
    std::fclose(ini);

    // From here "disc" can be opened by its short name; only the full path made from it is over
    // the limit.
    const DiscLocationResult found = LocateDisc(dir / "bin/QV_Resources", "disc");
    EXPECT_FALSE(found.location);
    EXPECT_EQ(found.error, "The disc folder or file given on the command line has a path too "
                           "long for the system.");

    // The deep folders go one at a time, as their whole path is too long to remove them by.
    unlink("disc/QV_Resources.ini");
    rmdir("disc");
    for (; depth > 0; --depth) {
        // Step up first, then remove by name: the folder just left is empty by then, as its own
        // child went in the round before.
        ASSERT_EQ(chdir(".."), 0);
        rmdir(level.c_str());
    }
    ASSERT_EQ(fchdir(start), 0);
    close(start);
}

TEST_F(DiscLocationTest, DotDotInTheArgument) {
    dir.write("disc/QV_Resources.ini", "[INIT]\n");
    // The folder must exist, since the system resolves ".." only through a folder that is there.
    dir.mkdir("disc/buttons");
    EXPECT_EQ(Locate(Folder("disc/buttons/..")),
              (DiscLocation{Folder("disc/"), dir / "disc/QV_Resources.ini"}));
}

TEST_F(DiscLocationTest, MissingArgumentIsAnError) {
    const DiscLocationResult r = LocateDisc(dir / "bin/QV_Resources", dir / "nowhere");
    EXPECT_FALSE(r.location);
    EXPECT_NE(r.error.find((dir / "nowhere").string()), std::string::npos);
    // An empty path is still an argument, unlike std::nullopt, so the executable's folder is not
    // used in its place.
    EXPECT_FALSE(LocateDisc(dir / "bin/QV_Resources", std::filesystem::path()).location);
}

TEST(RunningExecutable, IsThisTestProgram) {
    const auto exe = RunningExecutable();
    ASSERT_TRUE(exe);
    // Ties the test to the name of its build target: renaming the program test_disc breaks this
    // line.
    EXPECT_EQ(exe->filename(), "test_disc");
    EXPECT_TRUE(exe->is_absolute());
}

} // namespace
