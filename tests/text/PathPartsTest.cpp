/*
 * Pins down how CountPathParts and GetPathPart split a text at one delimiter, with parts numbered
 * from 1. The two work as a pair: the count, passed back as the part number, picks the last part,
 * such as a file's extension. Two tables cover paths and file names; the other tests fix the
 * results for blank segments, part numbers out of range, leading delimiters and long texts.
 */
#include "text/PathParts.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

struct BackslashRow {
    std::string text;
    int count;
    std::array<std::string, 5> parts; // GetPathPart with count 1 ... 5
};

const BackslashRow kBackslashRows[] = {
    {R"(D:\A\B\C)", 4, {"D:", "A", "B", "C", ""}},
    {R"(D:\A\B\C\)", 4, {"D:", "A", "B", "C", ""}},
    {R"(E:\Manual\Chapter 1)", 3, {"E:", "Manual", "Chapter 1", "", ""}},
    {R"(D:\)", 0, {"D:", "", "", "", ""}},
    {R"(D:)", 0, {"", "", "", "", ""}},
    {R"(\A\B)", 2, {R"(\A)", "B", "", "", ""}},
    {R"(\A)", 0, {"", "", "", "", ""}},
};

TEST(PathParts, BackslashTable) {
    for (const auto& row : kBackslashRows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(CountPathParts(row.text, '\\'), row.count);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(GetPathPart(row.text, '\\', i + 1), row.parts[i]) << "count " << i + 1;
    }
}

struct DotRow {
    std::string text;
    int count;
    std::string last;  // GetPathPart with count = CountPathParts
    std::string first; // GetPathPart with count 1
};

const DotRow kDotRows[] = {
    {"chapter1.ppt", 2, "ppt", "chapter1"},
    {"week1.notes.pdf", 3, "pdf", "week1"},
    {"Setup.EXE", 2, "EXE", "Setup"},
    {"README", 0, "", ""},
    {".profile", 0, "", ""},
    {"abc.", 0, "", "abc"},
    {"a..b.ppt", 4, "ppt", "a"},
};

TEST(PathParts, DotTable) {
    for (const auto& row : kDotRows) {
        SCOPED_TRACE(row.text);
        // Where the count is 0, it is passed on as a part number out of range, and the last part
        // comes out empty.
        const int n = CountPathParts(row.text, '.');
        EXPECT_EQ(n, row.count);
        EXPECT_EQ(GetPathPart(row.text, '.', n), row.last);
        EXPECT_EQ(GetPathPart(row.text, '.', 1), row.first);
    }
}

TEST(PathParts, BlankSegmentRunsFromTheStart) {
    // Segment 2 is empty, so segment 3 is taken from the start of the text.
    EXPECT_EQ(GetPathPart("a..b.ppt", '.', 3), "a..b");
    EXPECT_EQ(GetPathPart("a..b.ppt", '.', 2), "");
    // A segment of spaces counts as blank as well.
    EXPECT_EQ(GetPathPart("a. .b.c", '.', 3), "a. .b");
}

TEST(PathParts, BlankSegmentBeforeTheLastGivesEmpty) {
    for (const char* text : {"a..ppt", "a. .ppt", "x.y..pdf"}) {
        SCOPED_TRACE(text);
        const int n = CountPathParts(text, '.');
        // A count of 0 would give the empty result below as well, so it has to be ruled out first.
        EXPECT_GT(n, 0);
        EXPECT_EQ(GetPathPart(text, '.', n), "");
    }
}

TEST(PathParts, CountOutOfRangeGivesEmpty) {
    // The text has four parts, so 5 is the first number past the end.
    for (int count : {0, -1, -32768, 5, 100, 32767}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(GetPathPart(R"(D:\A\B\C)", '\\', count), "");
    }
    EXPECT_EQ(GetPathPart("", '\\', 1), "");
    EXPECT_EQ(CountPathParts("", '\\'), 0);
}

TEST(PathParts, OnlyDelimitersAndLeadingDelimiter) {
    EXPECT_EQ(CountPathParts(R"(\\\)", '\\'), 0);
    EXPECT_EQ(GetPathPart(R"(\\)", '\\', 1), R"(\)");
    EXPECT_EQ(GetPathPart(R"(\\)", '\\', 2), "");
    EXPECT_EQ(CountPathParts(R"(\\A)", '\\'), 2);
    EXPECT_EQ(GetPathPart(R"(\\A)", '\\', 2), "A");
}

TEST(PathParts, IdiomOnUtf8AndLongTexts) {
    // Ü and ö take two bytes each in UTF-8, none of which can equal the ASCII delimiter.
    const std::string path = "E:\\Übungen\\Kapitel 1\\Lösungen";
    EXPECT_EQ(GetPathPart(path, '\\', CountPathParts(path, '\\')), "Lösungen");
    // Puts the dot at position 40000, beyond the 32767 that a signed 16-bit number can hold.
    const std::string longName(40000, 'x');
    const std::string file = longName + ".pdf";
    EXPECT_EQ(GetPathPart(file, '.', CountPathParts(file, '.')), "pdf");
}

} // namespace
