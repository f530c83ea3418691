/*
 * Checks StartsAsProgram, which decides from a path whether a file counts as a program. Each test
 * builds real files, links, pipes or folders in temporary folders, sets their mode and compares
 * the verdict. To count, an entry must pass on its name, its execute permission and its content,
 * and it must lead to a regular file, so most rows fail just one of these.
 */
#include "launch/ProgramType.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Program content by its leading "#!"; kText and kPdf below stand for content that is no program,
// whatever the mode.
const std::string kScript = "#!/bin/sh\nexit 0\n";
const std::string kText = "echo not a program\n";
const std::string kPdf = "%PDF-1.4\n";

// Borrows a real executable from the system, read on the first call and kept for the later ones.
std::string ElfBytes() {
    static const std::string bytes = ReadFileBytes("/bin/true");
    return bytes;
}

// Sets the mode after writing, because k555 and k444 have no write bit. It replaces the whole
// mode, so the umask plays no part in the result.
fs::path WriteWithMode(const TempDir& dir, const std::string& name, const std::string& bytes,
                       fs::perms mode) {
    fs::path p = dir.write(name, bytes);
    fs::permissions(p, mode);
    return p;
}

constexpr fs::perms k555 = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms k755 = k555 | fs::perms::owner_write;
constexpr fs::perms k444 = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;

TEST(StartsAsProgram, NameDecidesFirstThenExecuteBitAndContent) {
    // Without these bytes the ELF rows would test an empty file.
    ASSERT_FALSE(ElfBytes().empty());
    struct Case {
        std::string name;
        std::string bytes;
        fs::perms mode;
        bool program;
    } cases[] = {
        {"setup", kScript, k555, true},
        {"setup", ElfBytes(), k555, true},
        {".setup", kScript, k755, true},
        {"install.sh", kScript, k755, true},
        {"INSTALL.SH", kScript, k755, true},
        {"tool.py", kScript, k755, true},
        {"tool.pl", kScript, k755, true},
        {"Viewer.AppImage", ElfBytes(), k755, true},
        // A program name without execute permission, or without program content.
        {"setup", ElfBytes(), k444, false},
        {"setup", kScript, k444, false},
        {"setup", kText, k555, false},
        {"install.sh", kText, k755, false},
        {"setup", kPdf, k555, false},
        // Documents stay documents whatever their bytes and bits.
        {"Chapter1.pdf", kScript, k555, false},
        {"Chapter1.pdf", ElfBytes(), k555, false},
        {"Slides.ppt", kScript, k555, false},
        {"Slides.ppt", ElfBytes(), k555, false},
        {"notes.txt", kScript, k755, false},
        {"menu.js", kScript, k755, false},
        {"README", kScript, k755, false},
        {"Makefile", kScript, k755, false},
        // Windows programs go to their association; libraries and unknown extensions are
        // not programs by name.
        {"viewer.exe", ElfBytes(), k755, false},
        {"libviewer.so", ElfBytes(), k755, false},
        {"setup.bin", ElfBytes(), k755, false},
    };
    for (const Case& c : cases) {
        // The mode is printed in decimal: k555 shows as 365, k755 as 493 and k444 as 292.
        SCOPED_TRACE(c.name + " mode " + std::to_string(static_cast<int>(c.mode)) + " " +
                     c.bytes.substr(0, 4));
        // A new folder for each row, since names such as "setup" recur and the earlier file may be
        // read-only.
        TempDir dir;
        fs::path p = WriteWithMode(dir, c.name, c.bytes, c.mode);
        EXPECT_EQ(StartsAsProgram(p.string()), c.program);
    }
}

// A link is judged by its own name (what the user opened) and by what it leads to.
TEST(StartsAsProgram, LinkNameDecidesTheTypeTargetTheRest) {
    TempDir dir;
    fs::path elf = WriteWithMode(dir, "elsewhere/prog", ElfBytes(), k555);
    fs::path doc = WriteWithMode(dir, "elsewhere/notes.txt", kText, k555);
    fs::path script = WriteWithMode(dir, "elsewhere/notes.pdf", kScript, k555);
    // The target's own name does not count: "run.sh" leading to a script called notes.pdf is a
    // program, while "Chapter1.pdf" leading to an ELF file is not.
    struct Case {
        std::string link;
        fs::path target;
        bool program;
    } cases[] = {
        {"Chapter1.pdf", elf, false},
        {"run", elf, true},
        {"run", doc, false},
        {"run.sh", script, true},
        {"run", dir / "elsewhere/missing", false},
        {"run", dir / "elsewhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link + " -> " + c.target.string());
        TempDir disc;
        // Creating a link does not need its target to exist, which is how the dangling row is
        // made.
        fs::create_symlink(c.target, disc / c.link);
        EXPECT_EQ(StartsAsProgram((disc / c.link).string()), c.program);
    }
}

TEST(StartsAsProgram, OnlyRegularFilesAreProgramsAndNothingBlocks) {
    TempDir dir;
    // The pipe has a program's name and execute bits, so its file type has to rule it out. Reading
    // its content first could wait forever for a writer.
    fs::path fifo = dir / "setup";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0755), 0);
    fs::path folder = dir.mkdir("tools");
    // On a folder the execute bits mean it may be entered, so they must not make it a program.
    fs::permissions(folder, k755);

    EXPECT_FALSE(StartsAsProgram(fifo.string()));
    EXPECT_FALSE(StartsAsProgram(folder.string()));
    EXPECT_FALSE(StartsAsProgram((dir / "missing").string()));
    EXPECT_FALSE(StartsAsProgram(""));
}

} // namespace
