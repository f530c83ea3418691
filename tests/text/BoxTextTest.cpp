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

TEST(FitTextToBox, ATextThatFitsIsUnchanged) {
    EXPECT_EQ(
        FitTextToBox("Missing QV_Resources.ini file\n\nThis application will not run.", 10, 40, 40),
        "Missing QV_Resources.ini file\n\nThis application will not run.");
    EXPECT_EQ(FitTextToBox(Lines(1, 10), 10, 40, 40), Lines(1, 10));
    EXPECT_EQ(FitTextToBox("", 10, 40, 40), "");
}

TEST(FitTextToBox, ALongListIsCutWithACount) {
    EXPECT_EQ(FitTextToBox(Lines(1, 100), 10, 40, 40), Lines(1, 9) + "\n… and 91 more");
    EXPECT_EQ(FitTextToBox(Lines(1, 11), 10, 40, 40), Lines(1, 9) + "\n… and 2 more");
}

TEST(FitTextToBox, ALongLineKeepsItsStartAndEnd) {
    const std::string path = "/media/teacher/" + std::string(300, 'a') + "/buttons/btn_exit.gif";
    const std::string cut = FitTextToBox(path, 10, 41, 100);
    EXPECT_EQ(cut, "/media/teacher/aaaaa…buttons/btn_exit.gif"); // 41 characters
}

TEST(FitTextToBox, MultiByteCharactersAreNeverSplit) {
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "é";
    const std::string cut = FitTextToBox(text, 10, 11, 100);
    EXPECT_EQ(cut, "ééééé…ééééé");
}

TEST(FitTextToBox, WrappedLinesCountAsTheLinesTheyTake) {
    // Each line of 30 characters takes three lines of 10.
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += (i ? "\n" : "") + std::string(30, 'a' + i);
    EXPECT_EQ(FitTextToBox(text, 10, 40, 10), std::string(30, 'a') + "\n" + std::string(30, 'b') +
                                                  "\n" + std::string(30, 'c') + "\n… and 2 more");
}

} // namespace
