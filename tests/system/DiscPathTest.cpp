/*
 * Checks how ResolveDiscPath turns a relative path with backslashes and any letter case into the
 * path of a real entry. Each test resolves against the small tree made in SetUp, and Rel cuts the
 * disc folder off the result for comparison.
 */
#include "system/DiscPath.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class DiscPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        disc.write("buttons/BTN_Exit.GIF", "g");
        disc.write("buttons/btn_help.gif", "g");
        disc.write("Instructor's Manual/Chapter 1/Notes.PDF", "p");
        disc.write("Übungen/Lösung.txt", "t");
        // Three names that differ only in case need a case-sensitive file system; elsewhere they
        // would be one file.
        disc.write("Twins/a.pdf", "1");
        disc.write("Twins/A.pdf", "2");
        disc.write("Twins/A.PDF", "3");
        appFolder = disc.path().native() + "/";
    }
    std::string Rel(const std::filesystem::path& p) const {
        // Cuts by length without comparing the prefix, so p must start with appFolder, whose final
        // slash is cut off too.
        return p.native().substr(appFolder.size());
    }

    TempDir disc;
    std::string appFolder;
};

TEST_F(DiscPathTest, JoinsAndFindsEachComponentIgnoringCase) {
    struct Case {
        const char* relative;
        const char* expected; // relative to the disc folder
    };
    // Upper case sorts before lower case in bytes, so "a.PDF", which has no exact match, finds
    // A.PDF ahead of A.pdf and a.pdf.
    const Case cases[] = {
        {"buttons\\btn_help.gif", "buttons/btn_help.gif"},
        {"buttons\\btn_exit.gif", "buttons/BTN_Exit.GIF"},
        {"BUTTONS\\Btn_Help.Gif", "buttons/btn_help.gif"},
        {"instructor's manual\\CHAPTER 1\\notes.pdf", "Instructor's Manual/Chapter 1/Notes.PDF"},
        {"instructor's manual/chapter 1", "Instructor's Manual/Chapter 1"},
        {"instructor's manual\\", "Instructor's Manual/"},
        {"\\buttons\\\\btn_help.gif", "buttons/btn_help.gif"}, // empty components skipped
        {"ÜBUNGEN\\LÖSUNG.TXT", "Übungen/Lösung.txt"},
        // Exact match wins over case variants; otherwise the first in byte order.
        {"Twins\\A.pdf", "Twins/A.pdf"},
        {"Twins\\a.PDF", "Twins/A.PDF"},
        // Nothing matches: the rest as written.
        {"missing\\Buttons\\x.gif", "missing/Buttons/x.gif"},
        {"buttons\\missing.gif", "buttons/missing.gif"},
        {"buttons\\.\\btn_help.gif", "buttons/./btn_help.gif"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(Rel(ResolveDiscPath(appFolder, c.relative)), c.expected);
    }
}

TEST_F(DiscPathTest, DotDotIsTakenLiterally) {
    const auto p = ResolveDiscPath(appFolder + "buttons/", "..\\Twins\\a.pdf");
    // The ".." stays in the result instead of being folded away, and the components after it are
    // still looked up, here from the folder above buttons.
    EXPECT_EQ(p.native(), appFolder + "buttons/../Twins/a.pdf");
    EXPECT_TRUE(std::filesystem::exists(p));
}

TEST_F(DiscPathTest, NonUtf8NamesAreMatchedByTheirBytes) {
    disc.write("Caf\xE9.txt", "x"); // a Latin-1 name
    // The byte E9 alone is not valid UTF-8, so it has to match itself, while the ASCII letters
    // around it still match in either case.
    EXPECT_EQ(Rel(ResolveDiscPath(appFolder, "CAF\xE9.TXT")), "Caf\xE9.txt");
}

} // namespace
