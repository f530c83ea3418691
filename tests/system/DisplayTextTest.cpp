#include "system/DisplayText.h"

#include <gtest/gtest.h>

namespace {

// The characters that could drive a terminal or reorder the text around them, at the edges of
// each range.
TEST(DisplayText, ControlCharactersAreC0C1AndTheBidirectionalControls) {
    for (const char32_t c : {0x00u, 0x1Bu, 0x1Fu, 0x7Fu, 0x80u, 0x85u, 0x9Bu, 0x9Fu, 0x202Au,
                             0x202Eu, 0x2066u, 0x2069u})
        EXPECT_TRUE(IsControlCharacter(c)) << std::hex << static_cast<unsigned>(c);
    for (const char32_t c :
         {0x20u, 0x7Eu, 0xA0u, 0xE9u, 0x2029u, 0x202Fu, 0x2065u, 0x206Au, 0xFEFFu, 0x1F600u})
        EXPECT_FALSE(IsControlCharacter(c)) << std::hex << static_cast<unsigned>(c);
    EXPECT_EQ(Utf8SequenceAt("\xE2\x80\xAE", 0).code, 0x202Eu);
    EXPECT_EQ(Utf8SequenceAt("\xE2\x80\xAE", 0).length, 3u);
    EXPECT_EQ(Utf8SequenceAt("\xF0\x9F\x98\x80", 0).code, 0x1F600u);
    EXPECT_EQ(Utf8SequenceAt("\xC0\x80", 0).length, 0u); // overlong: not valid
}

// A text from another program, as a box shows it: one clean line of a bounded length.
TEST(DisplayText, PlainTextIsOneCleanLineOfBoundedLength) {
    struct Case {
        const char* what;
        std::string in;
        size_t max;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "No package provides this file type", 300, "No package provides this file type"},
        {"line breaks and tabs", "first\r\n\r\nsecond\tthird\n", 300, "first second third"},
        {"a terminal's escape", "red \x1B[31mtext\x1B[0m", 300, "red [31mtext [0m"},
        {"C1 and bidirectional controls",
         "a\xC2\x9B"
         "b \xE2\x80\xAEtxt.exe\xE2\x81\xA9",
         300, "a b txt.exe"},
        {"bytes that are not UTF-8", "caf\xE9", 300, "caf\xEF\xBF\xBD"},
        {"cut after the limit", "abcdefghij", 4, "abcd..."},
        {"a blank at the cut is not kept", "abcd efgh", 4, "abcd..."},
        {"characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9..."},
        {"exactly the limit", "abcd", 4, "abcd"},
        {"only controls", "\x01\x02\r\n", 300, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlainText(c.in, c.max), c.out) << c.what;
}

} // namespace
