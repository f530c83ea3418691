/*
 * Checks the INI reader by writing bytes into a temporary folder, asking an IniReader for a
 * string, a number or a section, and comparing the answer. Two tables hold the rules for text
 * (line ends, encodings, quotes, defaults) and for integers; the tests after them cover length
 * limits, sources that cannot be read, malformed bytes and large files. A reader may keep a parse
 * between calls, so several tests hold on to one reader while the file beneath it changes.
 */
#include "ini/IniFile.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

// One lookup: the file's bytes, the names asked for and the default, with the text that must come
// back. `what` only labels a failure.
struct StringCase {
    const char* what;
    // A std::string because some rows hold NUL bytes. Those rows also need the s suffix, or the
    // literal would be cut at its first NUL.
    std::string file;
    std::string section;
    std::string key;
    std::string defaultValue;
    std::string expected;
};

// Some rules interact. The first section of a name is the only one searched, so B in a later
// [init] stays unfound and the default is returned. A key line without = gives the default, yet
// still counts as the first match. A default loses its outer quotes and its trailing blanks but
// keeps leading ones: " a b   " becomes " a b". Without a BOM, bytes that are not valid UTF-8 are
// read as Windows-1252, so F6 DF 65 becomes "öße". In UTF-16 the pair D83D DE00 joins into one
// character, while a lone D800 becomes U+FFFD.
const StringCase kStringCases[] = {
    {"plain value", "[INIT]\r\nBook=Biology\r\n", "INIT", "Book", "NoValue", "Biology"},
    {"missing key", "[INIT]\r\nBook=Biology\r\n", "INIT", "URL", "NoValue", "NoValue"},
    {"missing section", "[INIT]\r\nBook=Biology\r\n", "ITEM_1", "Book", "d", "d"},
    {"key before any section", "Book=Early\r\n[INIT]\r\n", "INIT", "Book", "d", "d"},
    {"empty value", "[INIT]\nBook=\n", "INIT", "Book", "NoValue", ""},
    {"line without = gives default", "[INIT]\nBook\n", "INIT", "Book", "NoValue", "NoValue"},
    {"line without = still hides a later key", "[INIT]\nBook\nBook=x\n", "INIT", "Book", "d", "d"},
    {"split at first =", "[INIT]\na=b=c\n", "INIT", "a", "", "b=c"},
    {"names and values trimmed", "[ INIT ]\n \t Book \t=\t Bio logy \x1A\n", "INIT", "Book", "",
     "Bio logy"},
    {"names asked for are trimmed", "[INIT]\nBook=x\n", " INIT ", "\tBook ", "", "x"},
    {"case-insensitive names", "[init]\nBOOK=x\n", "INIT", "book", "", "x"},
    {"case-insensitive non-ASCII names", "[ÜBUNG]\nSchlüssel=x\n", "übung", "SCHLÜSSEL", "", "x"},
    {"first section of a name wins", "[INIT]\nA=1\n[Other]\nB=2\n[init]\nA=3\nB=4\n", "INIT", "B",
     "d", "d"},
    {"first matching key wins", "[INIT]\nA=1\nA=2\n", "INIT", "A", "", "1"},
    {"header to the last ]", "[a]b]\nk=v\n", "a]b", "k", "", "v"},
    {"text after ] ignored", "[INIT] trailing\nk=v\n", "INIT", "k", "", "v"},
    {"[ without ] is an ordinary line", "[INIT]\n[oops=1\nk=v\n", "INIT", "[oops", "", "1"},
    {"[ without ] keeps the section", "[INIT]\n[oops\nk=v\n", "INIT", "k", "", "v"},
    {"; comment", "[INIT]\n;k=v\nk=w\n", "INIT", "k", "", "w"},
    {"# comment", "[INIT]\n  #k=v\nk=w\n", "INIT", "k", "", "w"},
    {"no comment after a value", "[INIT]\nURL=www.x.com ; old\n", "INIT", "URL", "",
     "www.x.com ; old"},
    {"double quotes removed", "[INIT]\nk=\" a b \"\n", "INIT", "k", "", " a b "},
    {"single quotes removed", "[INIT]\nk='x'\n", "INIT", "k", "", "x"},
    {"only one pair removed", "[INIT]\nk=\"\"x\"\"\n", "INIT", "k", "", "\"x\""},
    {"mixed quotes kept", "[INIT]\nk=\"x'\n", "INIT", "k", "", "\"x'"},
    {"single quote char kept", "[INIT]\nk=\"\n", "INIT", "k", "", "\""},
    {"quoted default", "", "INIT", "k", "'dflt'", "dflt"},
    {"default loses trailing blanks", "", "INIT", "k", " a b   ", " a b"},
    {"CR-only line ends", "[INIT]\rA=1\rB=2\r", "INIT", "B", "", "2"},
    {"runs of line ends", "[INIT]\r\n\r\n\n\rA=1\n\n\r\rB=2", "INIT", "B", "", "2"},
    {"NUL ends the line's text", "[INIT]\nk=ab\0cd\nm=n\n"s, "INIT", "k", "", "ab"},
    {"NUL line then next line read", "[INIT]\n\0k=1\nm=n\n"s, "INIT", "m", "", "n"},
    {"UTF-8 BOM", "\xEF\xBB\xBF[INIT]\nBook=Bio\n", "INIT", "Book", "", "Bio"},
    {"UTF-8 without BOM", "[INIT]\nBook=Größe\n", "INIT", "Book", "", "Größe"},
    {"Windows-1252", "[INIT]\nBook=Gr\xF6\xDF\x65 \x80\x96\x93\n", "INIT", "Book", "", "Größe €–“"},
    {"unassigned Windows-1252 byte", "[INIT]\nk=\x81\n", "INIT", "k", "", "\xC2\x81"},
    {"UTF-16 LE BOM", "\xFF\xFE[\0I\0N\0I\0T\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0"s, "init", "K", "",
     "é"},
    {"UTF-16 BE BOM", "\xFE\xFF\0[\0I\0]\0\n\0k\0=\xD8\x3D\xDE\x00"s, "I", "k", "", "😀"},
    {"UTF-16 lone surrogate replaced", "\xFF\xFE[\0I\0]\0\n\0k\0=\0\x00\xD8"s, "I", "k", "",
     "\xEF\xBF\xBD"},
    {"invalid bytes after UTF-8 BOM replaced", "\xEF\xBB\xBF[I]\nk=a\xFF\x62\n", "I", "k", "",
     "a\xEF\xBF\xBD\x62"},
};

TEST(IniFile, StringRules) {
    TempDir dir;
    IniReader reader;
    int n = 0;
    for (const auto& c : kStringCases) {
        SCOPED_TRACE(c.what);
        // A file of its own for each case, so that no case leans on the kept parse of another.
        const auto file = dir.write("case" + std::to_string(n++) + ".ini", c.file);
        EXPECT_EQ(reader.GetPrivateProfileString(file, c.section, c.key, c.defaultValue),
                  c.expected);
        // A reader with no earlier parse must agree with the shared one, so the answer cannot
        // depend on the files read before.
        IniReader fresh;
        EXPECT_EQ(fresh.GetPrivateProfileString(file, c.section, c.key, c.defaultValue),
                  c.expected);
    }
}

// One number lookup: the text after "n=", the default passed in and the result expected.
struct IntCase {
    const char* value; // nullptr: key missing
    // Comes back when the key is missing or its value is empty once quotes are removed. Text
    // without digits gives 0 instead: "abc" with default -1 yields 0.
    int32_t defaultValue;
    int32_t expected;
};

// Digits are read up to the first character that does not fit, so "1.5" gives 1 and "- 5" gives 0.
// Only a lowercase 0x starts a hexadecimal number: "0X1F" stops at the X and gives 0, and a
// leading zero does not mean octal. Results wrap to 32 bits and are then taken as signed:
// 4294967295 becomes -1, and 4294967297, which is 2^32 + 1, becomes 1.
const IntCase kIntCases[] = {
    {"12", -1, 12},
    {"12abc", -1, 12},
    {"1.5", -1, 1},
    {"010", -1, 10},
    {"abc", -1, 0},
    {"-7", 0, -7},
    {"+7", 0, 7},
    {"0x1F", 0, 31},
    {"0xff", 0, 255},
    {"0X1F", 5, 0},
    {"-0x10", 0, -16},
    {"0x", 3, 0},
    {"'42'", 0, 42},
    {"\" 42\"", 0, 42},
    {"- 5", 9, 0},
    {"", -1, -1},
    {"\"\"", 7, 7},
    {nullptr, -1, -1},
    {nullptr, 1, 1},
    {"99999", 0, 99999},
    {"4294967295", 0, -1},
    {"4294967297", 0, 1},
    {"2147483648", 0, INT32_MIN},
    {"-2147483648", 0, INT32_MIN},
};

TEST(IniFile, IntegerRules) {
    TempDir dir;
    IniReader reader;
    for (const auto& c : kIntCases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        std::string text = "[INIT]\n";
        // A null value writes no key line at all, which differs from "n=" with nothing after it.
        if (c.value)
            text += "n="s + c.value + "\n";
        // The same path is rewritten for each row under one reader, so a stale parse would show up
        // here: "-7" and "+7" give files of equal size.
        const auto file = dir.write("int.ini", text);
        const int32_t got = reader.GetPrivateProfileInt(file, "INIT", "n", c.defaultValue);
        EXPECT_EQ(got, c.expected);
    }
}

// Calls the parser directly with a number too large even for 64 bits, so the wrap has to happen at
// each digit and not once at the end.
TEST(IniFile, IntegerWrapsLikeUnsigned32BitArithmetic) {
    // 10^20 mod 2^32 = 1661992960.
    EXPECT_EQ(IniParseInt("100000000000000000000"), 1661992960);
    // The sign is applied to the wrapped magnitude. As 1661992960 is below 2^31, its negative fits
    // without wrapping again.
    EXPECT_EQ(IniParseInt("-100000000000000000000"), -1661992960);
}

// The limit holds for values and defaults alike, and is counted in characters, not bytes.
TEST(IniFile, LongValuesAndDefaultsCutTo254Characters) {
    TempDir dir;
    IniReader reader;
    const std::string ascii(300, 'a');
    // 300 two-byte characters: the cut counts characters and never splits one.
    std::string umlauts;
    for (int i = 0; i < 300; ++i)
        umlauts += "ä";
    const auto file =
        dir.write("long.ini", "[INIT]\na=" + ascii + "\nu=" + umlauts + "\nq=\"" + ascii + "\"\n");
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "a", ""), ascii.substr(0, 254));
    // 254 characters of two bytes each make 508 bytes.
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "u", ""), umlauts.substr(0, 508));
    // The quotes go before the cut. Cutting first would leave the opening quote and only 253
    // letters.
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "q", ""), ascii.substr(0, 254));
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "missing", ascii), ascii.substr(0, 254));
    // A default of exactly 254 characters is the longest that comes back whole.
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "missing", std::string(254, 'b')),
              std::string(254, 'b'));
}

// A source that cannot be read as a file behaves like an empty one: the caller's default comes
// back and no section exists.
TEST(IniFile, UnreadableSourcesGiveDefaults) {
    TempDir dir;
    dir.mkdir("folder.ini");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that did so would hang this test.
    ASSERT_EQ(mkfifo((dir / "pipe.ini").c_str(), 0600), 0);
    IniReader reader;
    for (const char* name : {"missing.ini", "folder.ini", "pipe.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(reader.GetPrivateProfileString(dir / name, "INIT", "Book", "NoValue"), "NoValue");
        EXPECT_EQ(reader.GetPrivateProfileInt(dir / name, "INIT", "Show", -1), -1);
        EXPECT_FALSE(reader.HasSection(dir / name, "INIT"));
    }
    if (geteuid() != 0) { // root reads regardless of the mode
        const auto locked = dir.write("locked.ini", "[INIT]\nBook=x\n");
        ASSERT_EQ(chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(reader.GetPrivateProfileString(locked, "INIT", "Book", "NoValue"), "NoValue");
    }
}

// Every call sees the file as it is now, however quickly it changes.
TEST(IniFile, EveryCallSeesTheCurrentFile) {
    TempDir dir;
    IniReader reader;
    const auto file = dir.write("c.ini", "[INIT]\nBook=AAAA\n");
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "AAAA");
    dir.write("c.ini", "[INIT]\nBook=BBBB\n"); // same size, same moment, same inode
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "BBBB");
    dir.write("other.ini", "[INIT]\nBook=CCCC\n");
    // The rename puts a different inode at the same path, with content of the same size as before.
    std::filesystem::rename(dir / "other.ini", file);
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "CCCC");
    dir.write("c.ini", "[INIT]\nBook=CCCC\nURL=u\n");
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "URL", "d"), "u");
    // Once the file is gone the default must return, even though the reader has parsed this path
    // before.
    std::filesystem::remove(file);
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "d");
    // Another file through the same reader.
    const auto second = dir.write("second.ini", "[INIT]\nBook=Second\n");
    EXPECT_EQ(reader.GetPrivateProfileString(second, "INIT", "Book", "d"), "Second");
}

// Covers the kept parse with a file whose times are old, where the test above uses files that have
// only just been written.
TEST(IniFile, KeptParseIsReusedOnceTheFileHasSettled) {
    TempDir dir;
    const auto file = dir.write("old.ini", "[INIT]\nBook=Old\n");
    // Times well in the past: the kept parse is trusted, and still a change is seen at once
    // because any write moves the change time.
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
    IniReader reader;
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "Old");
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "Old");
    dir.write("old.ini", "[INIT]\nBook=New\n");
    // Old and New have the same length and the modification time is put back to the same second,
    // so size and modification time match the first version. What still differs is the change
    // time, which utimensat itself moves and cannot set.
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
    EXPECT_EQ(reader.GetPrivateProfileString(file, "INIT", "Book", "d"), "New");
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Apart from the two lookups in the large file at the end, the test asks only that each call
// returns and that the result stays within the length limit.
TEST(IniFile, BadInputNeverBreaksTheReader) {
    TempDir dir;
    IniReader reader;
    std::string garbage;
    // The fixed seed makes the garbage the same on every run, so a failure can be repeated.
    uint32_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 1103515245 + 12345;
        // Takes the top byte, since the low bits of such a generator repeat after short periods.
        garbage += static_cast<char>(x >> 24);
    }
    const std::string tenMbLine = "[INIT]\nBook=" + std::string(10 << 20, 'x') + "\nURL=u\n";
    const std::string nulls(4096, '\0');
    // The last entry is a UTF-16 BOM followed by half a code unit; the s suffix keeps its final
    // NUL.
    const std::string bomOnly[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xFF\xFE\x00"s};
    for (const std::string& content :
         {garbage, tenMbLine, nulls, "[" + nulls + "]", Repeat("[", 100000), Repeat("\r", 100000),
          Repeat("=", 100000), bomOnly[0], bomOnly[1], bomOnly[2], bomOnly[3], "["s, "]"s, "="s,
          ""s}) {
        const auto file = dir.write("bad.ini", content);
        const std::string book = reader.GetPrivateProfileString(file, "INIT", "Book", "d");
        // 254 characters of at most four UTF-8 bytes each, so 1016 bytes.
        EXPECT_LE(book.size(), 254u * 4);
        (void)reader.GetPrivateProfileInt(file, "INIT", "Show_Oka3", -1);
        (void)reader.GetPrivateProfileString(file, "", "", "");
    }
    const auto big = dir.write("big.ini", tenMbLine);
    // Cutting the ten-megabyte value must not lose the line after it, which the URL lookup checks.
    EXPECT_EQ(reader.GetPrivateProfileString(big, "INIT", "Book", ""), std::string(254, 'x'));
    EXPECT_EQ(reader.GetPrivateProfileString(big, "INIT", "URL", ""), "u");
}

// No time limit is asserted. The size makes the cost felt: walking the sections one by one for
// each lookup would take about five billion steps.
TEST(IniFile, ManySectionsStayCheap) {
    TempDir dir;
    std::string text = "[INIT]\nBook=x\n";
    for (int n = 1; n <= 100000; ++n)
        text += "[ITEM_" + std::to_string(n) + "]\nname=Entry " + std::to_string(n) + "\n";
    const auto file = dir.write("many.ini", text);
    IniReader reader;
    for (int n = 1; n <= 100000; ++n) {
        // ASSERT stops at the first wrong entry instead of reporting up to 100000 of them.
        ASSERT_EQ(reader.GetPrivateProfileString(file, "ITEM_" + std::to_string(n), "name", "e"),
                  "Entry " + std::to_string(n));
    }
    EXPECT_EQ(reader.GetPrivateProfileString(file, "ITEM_100001", "name", "e"), "e");
}

} // namespace
