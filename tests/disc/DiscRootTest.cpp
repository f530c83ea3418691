/*
 * Checks how FindConfigurationInRoot picks a disc's configuration: the launcher's own .ini first,
 * then the one beside the program autorun.inf starts, then the single .ini with an [INIT] section.
 * Rules and links are tried on real folders through FolderRootView. Cost is measured with two
 * DiscRootView classes held in memory, one counting reads and bytes, the other recording which
 * entries were looked at. Besides the result, the tests check what the search notes down for
 * NoConfigurationMessage. The last test covers the splitting of the open= value by itself.
 */
#include "disc/DiscRoot.h"
#include "disc/DiscLocation.h"

#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// Content that satisfies the [INIT] rule. Files holding only "x" can be found by name alone, so a
// case that uses them shows which rule applied.
const std::string kInit = "[INIT]\r\nBook=B\r\n";

struct RootCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files; // path in the root -> bytes
    // The folder is relative to the root and empty for the root itself; std::nullopt means that no
    // rule found a configuration.
    std::optional<RootConfiguration> expected;
    // Stays empty where the own name already won, or where autorun.inf gives no program on the
    // disc.
    std::string autorunIni = ""; // what the search says it looked for
};

// Two spellings are kept apart: found has the names as they stand on the disc, autorunIni the
// spelling of autorun.inf. For OPEN = START.EXE beside start.INI they are "start.INI" and
// "START.ini". The path is also cleaned: the drive, the leading backslashes and the "." of
// D:\\.\Start.exe all go, leaving Start.ini, while a ".." makes the entry unusable. Where the
// named program's .ini is missing, the search goes on to the [INIT] rule but still reports the
// name it tried.
const RootCase kRootCases[] = {
    {"own name wins over autorun.inf",
     {{"QV_Resources.ini", "x"},
      {"autorun.inf", "[autorun]\r\nopen=Start.exe\r\n"},
      {"Start.ini", kInit}},
     RootConfiguration{"", "QV_Resources.ini"}},
    {"own name in another letter case",
     {{"qv_RESOURCES.Ini", "x"}},
     RootConfiguration{"", "qv_RESOURCES.Ini"}},
    {"autorun's program wins over the INIT rule",
     {{"autorun.inf", "[autorun]\r\nopen=Start.exe\r\nicon=disc.ico\r\n"},
      {"Start.ini", "[INIT]\r\n"},
      {"Other.ini", kInit}},
     RootConfiguration{"", "Start.ini"},
     "Start.ini"},
    {"any letter case of file, section, key and names",
     {{"AUTORUN.INF", "[AutoRun]\r\nOPEN = START.EXE\r\n"}, {"start.INI", "x"}},
     RootConfiguration{"", "start.INI"},
     "START.ini"},
    {"a path with backslashes: the .ini beside the program",
     {{"autorun.inf", "[autorun]\nopen=Setup\\Bin\\Start.exe\n"}, {"setup/bin/Start.ini", "x"}},
     RootConfiguration{"setup/bin", "Start.ini"},
     "Setup/Bin/Start.ini"},
    {"arguments after the program",
     {{"autorun.inf", "[autorun]\nopen=Start.exe /lang=en /fast\n"}, {"Start.ini", "x"}},
     RootConfiguration{"", "Start.ini"},
     "Start.ini"},
    {"a quoted path with blanks, then arguments",
     {{"autorun.inf", "[autorun]\nopen=\"My Disc\\Start.exe\" -x\n"}, {"My Disc/Start.ini", "x"}},
     RootConfiguration{"My Disc", "Start.ini"},
     "My Disc/Start.ini"},
    {"an unquoted path with blanks",
     {{"autorun.inf", "[autorun]\nopen=My Disc\\Start.exe\n"}, {"My Disc/Start.ini", "x"}},
     RootConfiguration{"My Disc", "Start.ini"},
     "My Disc/Start.ini"},
    {"a quoted value as a whole",
     {{"autorun.inf", "[autorun]\nopen=\"Start.exe\"\n"}, {"Start.ini", "x"}},
     RootConfiguration{"", "Start.ini"},
     "Start.ini"},
    {"a drive and a leading backslash name the root",
     {{"autorun.inf", "[autorun]\nopen=D:\\\\.\\Start.exe\n"}, {"Start.ini", "x"}},
     RootConfiguration{"", "Start.ini"},
     "Start.ini"},
    {"a program without extension",
     {{"autorun.inf", "[autorun]\nopen=start\n"}, {"start.ini", "x"}},
     RootConfiguration{"", "start.ini"},
     "start.ini"},
    {"a missing program: the one INIT file",
     {{"autorun.inf", "[autorun]\nopen=Missing.exe\n"}, {"Biology.ini", kInit}},
     RootConfiguration{"", "Biology.ini"},
     "Missing.ini"},
    {"a program in a missing folder: the one INIT file",
     {{"autorun.inf", "[autorun]\nopen=setup\\Start.exe\n"}, {"Start.ini", "x"}, {"B.ini", kInit}},
     RootConfiguration{"", "B.ini"},
     "setup/Start.ini"},
    {"\"..\" does not lead off the disc",
     {{"autorun.inf", "[autorun]\nopen=..\\Start.exe\n"}, {"Start.ini", "x"}},
     std::nullopt},
    {"autorun.inf without open=",
     {{"autorun.inf", "[autorun]\nicon=x.ico\n"}, {"B.ini", kInit}},
     RootConfiguration{"", "B.ini"}},
    {"open= in another section does not count",
     {{"autorun.inf", "[other]\nopen=Start.exe\n"}, {"Start.ini", "x"}},
     std::nullopt},
    {"the one INIT file, other .ini files aside",
     {{"Biology.ini", "[init]\r\n"}, {"desktop.ini", "[.ShellClassInfo]\r\n"}},
     RootConfiguration{"", "Biology.ini"}},
    {"hidden .ini files do not count", {{".Setup.ini", kInit}}, std::nullopt},
    {"several INIT files: none", {{"A.ini", kInit}, {"B.ini", kInit}}, std::nullopt},
    {"nothing at all", {{"readme.txt", kInit}}, std::nullopt},
};

TEST(FindConfigurationInRoot, Rules) {
    for (const RootCase& c : kRootCases) {
        SCOPED_TRACE(c.what);
        // Made inside the loop, so that each case starts with an empty root.
        TempDir dir;
        for (const auto& [name, bytes] : c.files)
            dir.write(name, bytes);
        const RootSearch search =
            FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
        EXPECT_EQ(search.found, c.expected);
        // The own name is reported whatever the outcome, as the error message quotes it.
        EXPECT_EQ(search.ownIni, "QV_Resources.ini");
        EXPECT_EQ(search.autorunIni, c.autorunIni);
    }
}

TEST(FindConfigurationInRoot, SeveralInitFilesAreNamed) {
    TempDir dir;
    dir.write("B.ini", kInit);
    dir.write("A.ini", kInit);
    dir.write("C.ini", "[other]\r\n");
    const RootSearch search = FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
    EXPECT_FALSE(search.found);
    // The names come in name order although B.ini was written first; C.ini is left out for want of
    // an [INIT] section.
    EXPECT_EQ(search.initFiles, (std::vector<std::string>{"A.ini", "B.ini"}));
}

TEST(FindConfigurationInRoot, PipesAndFoldersAreNotRead) {
    // A pipe named like autorun.inf or an .ini would block a reader that opens it.
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "autorun.inf").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((dir / "Pipe.ini").c_str(), 0644), 0);
    dir.mkdir("Folder.ini");
    dir.write("Biology.ini", kInit);
    const RootSearch search = FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
    // The pipe and the folder must not count as candidates either, and the autorun.inf pipe must
    // be treated as no autorun.inf at all, which leaves Biology.ini as the single match.
    EXPECT_EQ(search.found, (RootConfiguration{"", "Biology.ini"}));
}

TEST(FindConfigurationInRoot, AutorunDoesNotFollowAFolderLinkOffTheDisc) {
    TempDir outside;
    outside.write("Start.ini", kInit);
    TempDir dir;
    dir.write("autorun.inf", "[autorun]\r\nopen=away\\Start.exe\r\n");
    // The link is a folder in the middle of the path, and a matching Start.ini does lie behind it.
    // So the search can fail only by refusing the link, not for want of the file.
    std::filesystem::create_directory_symlink(outside.path(), dir / "away");
    const RootSearch search = FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
    EXPECT_FALSE(search.found);
    // The refused path is still reported as looked for.
    EXPECT_EQ(search.autorunIni, "away/Start.ini");
}

TEST(FindConfigurationInRoot, AnUnreadableRootFindsNothing) {
    // A root that cannot be listed counts as one without a configuration; the call must return and
    // not throw.
    const RootSearch search =
        FindConfigurationInRoot(FolderRootView("/nonexistent/qv-disc"), "QV_Resources");
    EXPECT_FALSE(search.found);
}

// A root as large as a hostile disc makes it, counting what the search reads: `files` .ini files
// of `size` bytes each, of which `initAt` (when set) holds the [INIT] section at byte `initOffset`.
class CountingRoot : public DiscRootView {
public:
    CountingRoot(std::size_t files, std::uint64_t size, std::optional<std::size_t> initAt,
                 std::size_t initOffset = 0)
        : files_(files), size_(size), initAt_(initAt), initOffset_(initOffset) {}
    // All files lie in the root itself; any other folder is empty.
    std::vector<DiscRootEntry> List(const std::string& folder) const override {
        std::vector<DiscRootEntry> entries;
        if (!folder.empty())
            return entries;
        for (std::size_t i = 0; i < files_; ++i)
            entries.push_back({Name(i), false, true, false});
        return entries;
    }
    // Makes up the bytes on request, so that a file of 64 MiB costs only the part asked for. Both
    // counters go up on each call, whether or not the name belongs to a listed file.
    std::optional<std::string> Read(const std::string& file, std::size_t maxBytes) const override {
        ++reads;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, size_));
        bytesRead += n;
        std::string bytes(n, ';');
        // The marker is eight bytes, a newline, the six of [INIT] and another newline, and goes in
        // only if it fits whole into the bytes asked for. With 8192 bytes read, an offset of 100
        // shows it and one of 1,048,576 does not.
        if (initAt_ && file == Name(*initAt_) && initOffset_ + 8 <= n)
            bytes.replace(initOffset_, 8, "\n[INIT]\n");
        return bytes;
    }
    // Five digits with leading zeros make name order equal to number order: Disc00007.ini comes
    // before Disc00010.ini.
    static std::string Name(std::size_t i) {
        char name[32];
        std::snprintf(name, sizeof name, "Disc%05zu.ini", i);
        return name;
    }
    // Mutable because the interface's methods are const, yet the counting happens inside them.
    mutable std::size_t reads = 0;
    mutable std::uint64_t bytesRead = 0;

private:
    std::size_t files_;
    std::uint64_t size_;
    std::optional<std::size_t> initAt_;
    std::size_t initOffset_;
};

// The search reads the head of each candidate and a bounded number of candidates, whatever the
// root holds: 5,000 .ini files of 64 MiB cost what 64 heads cost.
TEST(FindConfigurationInRoot, ReadsABoundedHeadOfABoundedNumberOfCandidates) {
    // The shift is done in 64 bits and gives 67,108,864 bytes; 5000 such files exist only as
    // numbers.
    const std::uint64_t large = std::uint64_t{64} << 20;
    {
        const CountingRoot root(5000, large, std::nullopt);
        const RootSearch search = FindConfigurationInRoot(root, "QV_Resources");
        EXPECT_FALSE(search.found);
        // Equal, not merely at most: no file here has the section, so the search has no reason to
        // stop before its limit.
        EXPECT_EQ(root.reads, kMaxIniCandidates);
        // At 8 KiB a head, 64 candidates allow 524,288 bytes in all, less than one of these files.
        EXPECT_LE(root.bytesRead, kMaxIniCandidates * 8 * 1024);
        EXPECT_EQ(search.iniCandidates, 5000u);
        const std::string text = NoConfigurationMessage("/media/disc", search);
        EXPECT_NE(text.find("Of the 5000 .ini files there it looked only at the first 64 in "
                            "name order."),
                  std::string::npos)
            << text;
    }
    {
        // The configuration among many large files, its section at its start.
        const CountingRoot root(50, large, 7, 100);
        const RootSearch search = FindConfigurationInRoot(root, "QV_Resources");
        // File 7 is the answer only because none of the other 49 has the section too.
        EXPECT_EQ(search.found, (RootConfiguration{"", CountingRoot::Name(7)}));
        // The count is set when the limit cut the search short, as with the 5000 files above; 50
        // candidates stay below it, so it remains zero.
        EXPECT_EQ(search.iniCandidates, 0u);
        EXPECT_LE(root.bytesRead, 50u * 8 * 1024);
    }
    {
        // A section far behind the head is not looked for.
        const CountingRoot root(3, large, 1, 1 << 20);
        EXPECT_FALSE(FindConfigurationInRoot(root, "QV_Resources").found);
    }
}

// A .ini that is a link leading off the disc is not the disc's, by any rule; a link on the disc
// is.
TEST(FindConfigurationInRoot, AnIniLinkOffTheDiscIsNotTaken) {
    TempDir outside;
    outside.write("Stolen.ini", kInit);
    outside.write("QV_Resources.ini", kInit);
    TempDir dir;
    std::filesystem::create_symlink(outside / "QV_Resources.ini", dir / "QV_Resources.ini");
    std::filesystem::create_symlink(outside / "Stolen.ini", dir / "Stolen.ini");
    // Brings Stolen.ini up under two rules, as the .ini of autorun's program and as a file with
    // [INIT], while the other link has the launcher's own name. Each rule must refuse its link.
    dir.write("autorun.inf", "[autorun]\r\nopen=Stolen.exe\r\n");
    RootSearch search = FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
    EXPECT_FALSE(search.found);
    // The message names them and why they were not taken.
    EXPECT_EQ(search.iniLinksOffDisc, (std::vector<std::string>{"QV_Resources.ini", "Stolen.ini"}));
    const std::string text = NoConfigurationMessage(dir.path(), search);
    EXPECT_TRUE(text.ends_with(" \"QV_Resources.ini\" and \"Stolen.ini\" are there, but they lead "
                               "off the disc through symbolic links, which the launcher does not "
                               "follow."))
        << text;

    dir.write("real/Course.ini", kInit);
    // The target of a relative link is resolved from the folder the link lies in, so this one
    // stays on the disc. The real file in the subfolder is no second candidate, as the [INIT] rule
    // looks at the root's own files.
    std::filesystem::create_symlink("real/Course.ini", dir / "Course.ini");
    search = FindConfigurationInRoot(FolderRootView(dir.path()), "QV_Resources");
    // The result names the link, not the file it leads to.
    EXPECT_EQ(search.found, (RootConfiguration{"", "Course.ini"}));
    // Both outside links are still there, but they are reported only when nothing was found.
    EXPECT_TRUE(search.iniLinksOffDisc.empty());
}

// A root whose entries cost a request each to look at, as on a CD or a share: it records which
// entries the search looked at. Its root holds `others` entries besides the files given.
class LookedAtRoot : public DiscRootView {
public:
    // The other entries come first in the list, so a search that looked at entries in turn would
    // meet them before any file.
    LookedAtRoot(std::map<std::string, std::string> files, std::size_t others)
        : files_(std::move(files)) {
        for (std::size_t i = 0; i < others; ++i)
            names_.push_back("Folder" + std::to_string(i));
        for (const auto& [name, bytes] : files_)
            names_.push_back(name);
    }
    std::vector<DiscRootEntry> List(const std::string&) const override {
        // Asking for the full list means looking at every entry, so the call itself fails the
        // test; the search has to work through Names and LookAt.
        ADD_FAILURE() << "the whole root was looked at";
        return {};
    }
    // Names cost nothing here and are not recorded; only LookAt stands for a request to the
    // medium.
    std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
        return folder.empty() ? names_ : std::vector<std::string>{};
    }
    // Notes each call, repeated ones too, so looking twice at the same entry would also fail the
    // comparison. A name that is not among the files is reported as a folder.
    Look LookAt(const std::string&, const std::string& name, DiscRootEntry& entry) const override {
        looked.push_back(name);
        const bool file = files_.count(name) > 0;
        entry = {name, !file, file, false};
        return Look::Kept;
    }
    std::optional<std::string> Read(const std::string& file, std::size_t) const override {
        const auto it = files_.find(file);
        return it == files_.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    mutable std::vector<std::string> looked;

private:
    std::map<std::string, std::string> files_;
    std::vector<std::string> names_;
};

// Each rule looks only at the entries it needs: the own .ini by its name, then autorun.inf and
// the .ini it names, then the .ini files; never at the root's other entries.
TEST(FindConfigurationInRoot, LooksOnlyAtTheEntriesItsRulesNeed) {
    using V = std::vector<std::string>;
    struct Case {
        const char* what;
        std::map<std::string, std::string> files;
        RootConfiguration expected;
        // Must be written in sorted order, capitals before small letters, as it is compared with a
        // sorted copy.
        V looked;
    };
    // Each case has files that a later rule would need, or that no rule needs, and they must not
    // be looked at: autorun.inf once the own .ini is found, B.ini once autorun's program is,
    // readme.txt in the last.
    const Case cases[] = {
        {"the own .ini",
         {{"QV_Resources.ini", kInit}, {"autorun.inf", "[autorun]\nopen=A.exe\n"}},
         {"", "QV_Resources.ini"},
         {"QV_Resources.ini"}},
        {"the own .ini in another letter case",
         {{"qv_resources.INI", kInit}, {"Other.ini", kInit}},
         {"", "qv_resources.INI"},
         {"qv_resources.INI"}},
        {"autorun's program",
         {{"AUTORUN.INF", "[autorun]\nopen=Start.exe\n"}, {"Start.ini", "x"}, {"B.ini", kInit}},
         {"", "Start.ini"},
         {"AUTORUN.INF", "Start.ini"}},
        {"the one INIT file",
         {{"readme.txt", "x"}, {"A.ini", "x"}, {"B.ini", kInit}},
         {"", "B.ini"},
         {"A.ini", "B.ini"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LookedAtRoot root(c.files, 500);
        EXPECT_EQ(FindConfigurationInRoot(root, "QV_Resources").found, c.expected);
        V looked = root.looked;
        // The test fixes which entries are looked at, not in what order.
        std::sort(looked.begin(), looked.end());
        EXPECT_EQ(looked, c.looked);
    }
}

TEST(AutorunProgramCandidates, Forms) {
    using V = std::vector<std::string>;
    EXPECT_EQ(AutorunProgramCandidates("Start.exe"), V{"Start.exe"});
    // Without quotes a blank may end the program or belong to its path, so each cut at a blank is
    // offered, shortest first. Blanks at both ends go, but those inside stay as they are, since a
    // file name may hold two in a row.
    EXPECT_EQ(AutorunProgramCandidates("  Start.exe  /a  b "),
              (V{"Start.exe", "Start.exe  /a", "Start.exe  /a  b"}));
    // Quotes settle where the program ends, so there is one candidate and the arguments are
    // dropped.
    EXPECT_EQ(AutorunProgramCandidates("\"A B\\S.exe\" /x"), V{"A B\\S.exe"});
    // A quote that is not closed takes everything up to the end of the value.
    EXPECT_EQ(AutorunProgramCandidates("\"unclosed\\S.exe"), V{"unclosed\\S.exe"});
    EXPECT_EQ(AutorunProgramCandidates(""), V{});
    // Empty quotes name no program, and the text behind them is not tried instead.
    EXPECT_EQ(AutorunProgramCandidates("\"\" x"), V{});
}

} // namespace
