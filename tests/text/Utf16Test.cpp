#include "text/Utf16.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Each unit at the edges of the one-, two- and three-byte forms, and a surrogate on its own.
TEST(AppendUtf16Unit, GivesEachUnitItsOwnUtf8Bytes) {
    const struct {
        std::uint16_t unit;
        std::string bytes;
    } cases[] = {
        {0x0041, "A"},
        {0x007F, "\x7F"},
        {0x0080, "\xC2\x80"},
        {0x00E9, "\xC3\xA9"},
        {0x07FF, "\xDF\xBF"},
        {0x0800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        AppendUtf16Unit(out, c.unit);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << c.unit;
    }
}

} // namespace
