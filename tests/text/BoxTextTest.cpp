/*
 * Checks how FitTextToBox shortens a text to a number of rows, with the row measure passed in as a
 * function. Rows builds that measure and Lines the numbered input. A text that fits comes back as
 * it is; too many lines end in a count of the rest, and an overlong line loses its middle to an
 * ellipsis.
 */
#include "text/BoxText.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i)
        text += (i > first ? "\n" : "") + std::string("line ") + std::to_string(i);
    return text;
}

// Rows of a box that holds `width` characters a row.
RowCount Rows(std::size_t width) {
    // The width is captured by value because the function outlives this call; it must not be 0, as
    // it divides. The result is rounded up: 41 characters at 40 a row give (41 + 39) / 40 = 2.
    return [width](std::string_view line) {
        std::size_t chars = 0;
        // Skips UTF-8 continuation bytes (10xxxxxx), so é counts once and not twice.
        for (char c : line)
            chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return (chars + width - 1) / width;
    };
}

TEST(FitTextToBox, ATextThatFitsIsUnchanged) {
    EXPECT_EQ(FitTextToBox("Missing QV_Resources.ini file\n\nThis application will not run.", 10,
                           Rows(40)),
              "Missing QV_Resources.ini file\n\nThis application will not run.");
    EXPECT_EQ(FitTextToBox(Lines(1, 10), 10, Rows(40)), Lines(1, 10));
    EXPECT_EQ(FitTextToBox("", 10, Rows(40)), "");
    // A line far longer than a row is kept whole while its rows fit.
    const std::string path = "/media/teacher/" + std::string(300, 'a') + "/buttons/btn_exit.gif";
    // The path has 15 + 300 + 21 = 336 characters, which take 9 rows of 41; the heading and the
    // blank line bring that to 11 at most.
    EXPECT_EQ(FitTextToBox("Error creating the following directory:\n\n" + path, 11, Rows(41)),
              "Error creating the following directory:\n\n" + path);
}

TEST(FitTextToBox, ALongListIsCutWithACount) {
    // The count needs one of the 10 rows, so 9 lines stay: 100 - 9 = 91 are left out here and 11 -
    // 9 = 2 below.
    EXPECT_EQ(FitTextToBox(Lines(1, 100), 10, Rows(40)), Lines(1, 9) + "\n… and 91 more");
    EXPECT_EQ(FitTextToBox(Lines(1, 11), 10, Rows(40)), Lines(1, 9) + "\n… and 2 more");
}

TEST(FitTextToBox, ALongLineKeepsItsStartAndEnd) {
    const std::string path = "/media/teacher/" + std::string(300, 'a') + "/buttons/btn_exit.gif";
    const std::string cut = FitTextToBox(path, 2, Rows(41));
    EXPECT_EQ(cut, "/media/teacher/aaaaa…buttons/btn_exit.gif"); // 41 characters, one row

    // Beside other lines, a path that would fill the box gets half of it.
    const std::string longer = "/media/teacher/" + std::string(3000, 'd') + "/btn_exit.gif";
    const std::string fitted =
        FitTextToBox("Error creating the following directory:\n\n" + longer, 10, Rows(40));
    const std::string head = "Error creating the following directory:\n\n/media/teacher/ddd";
    ASSERT_EQ(fitted.rfind(head, 0), 0u) << fitted;
    EXPECT_NE(fitted.find("…"), std::string::npos);
    EXPECT_EQ(fitted.substr(fitted.size() - 13), "/btn_exit.gif");
    // The shortened path is the last line and must fill 5 rows, half of the 10.
    EXPECT_EQ(Rows(40)(fitted.substr(fitted.rfind('\n') + 1)), 5u);
}

TEST(FitTextToBox, MultiByteCharactersAreNeverSplit) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "é";
    // One row of 11 has room for 5 + 1 + 5 characters, although each é takes two bytes.
    const std::string cut = FitTextToBox(text, 2, Rows(11));
    EXPECT_EQ(cut, "ééééé…ééééé");
}

TEST(FitTextToBox, WrappedLinesCountAsTheLinesTheyTake) {
    // Each line of 30 characters takes three lines of 10.
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += (i ? "\n" : "") + std::string(30, 'a' + i);
    // Three lines take 3 * 3 = 9 rows and the count takes the tenth, which leaves out 5 - 3 = 2
    // lines.
    EXPECT_EQ(FitTextToBox(text, 10, Rows(10)), std::string(30, 'a') + "\n" + std::string(30, 'b') +
                                                    "\n" + std::string(30, 'c') + "\n… and 2 more");
}

} // namespace
