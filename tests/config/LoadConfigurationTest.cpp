/*
 * Checks how a configuration file becomes start-up settings, stored state and message boxes. A
 * test edits the complete configuration from CompleteIni, the fixture writes it to a temporary
 * file and loads it, and the test then compares the returned configuration, the AppState and the
 * recorded boxes. The boxes also reveal which keys were read and in what order, since a missing
 * key is reported at the moment it is read. State and boxes live as long as the fixture, so tests
 * that load several files reset them between loads.
 */
#include "config/LoadConfiguration.h"
#include "config/ConfigReports.h"
#include "config/CustomEntries.h"
#include "ini/IniFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The part the setting reports share: a report is its first sentence, this text, then the example
// line.
const std::string kSyntax = "\r\n\r\nThe correct syntax for this name/value pair is:\r\n";

// The text of a configuration file: section INIT from an ordered key list that tests edit,
// followed by any further text.
struct IniText {
    // A list of pairs and not a map, so that the lines are written in the order they were added.
    std::vector<std::pair<std::string, std::string>> init;
    // Written directly after the last [INIT] line; text that does not begin with a section heading
    // would still belong to [INIT].
    std::string extra;

    // Replaces the value in place or appends a new line, so a key occurs once and keeps its
    // position when a test changes it.
    void Set(const std::string& key, const std::string& value) {
        for (auto& kv : init) {
            if (kv.first == key) {
                kv.second = value;
                return;
            }
        }
        init.emplace_back(key, value);
    }
    // Takes the whole line out. That is a different case from setting an empty value: a missing
    // URL is reported, while "URL=" is accepted as an empty address.
    void Erase(const std::string& key) {
        std::erase_if(init, [&](const auto& kv) { return kv.first == key; });
    }
    std::string str() const {
        std::string out = "[INIT]\r\n";
        for (const auto& [k, v] : init)
            out += k + "=" + v + "\r\n";
        return out + extra;
    }
};

// A disc with every setting, all nine buttons shown, no custom entries.
IniText CompleteIni() {
    IniText ini;
    ini.Set("Book", "Principles of Biology");
    ini.Set("DefaultFolder", R"(C:\Teaching Files)");
    ini.Set("ISBNID", "0-000-00000-0");
    ini.Set("URL", "www.example.com/biology");
    ini.Set("show_help", "1");
    ini.Set("helpname", "biology_help.chm");
    for (int n = 0; n < 9; ++n) {
        const std::string k = "Oka" + std::to_string(n);
        // Puts together "Show_", "Oka" and the digit, so n = 5 gives Show_Oka5. This key has the
        // number at its end, unlike Oka5_Image and the others below.
        ini.Set("Show_" + k.substr(0, 3) + k.substr(3), "1");
        ini.Set(k + "_Image", "section" + std::to_string(n) + ".gif");
        ini.Set(k + "_Abbreviation", "Abbr" + std::to_string(n));
        ini.Set(k + "_Folder", "Folder" + std::to_string(n));
        ini.Set(k + "_Heading", "Heading " + std::to_string(n));
    }
    ini.Set("welcome_text1", "Welcome to the instructor's resources.");
    ini.Set("welcome_text2", "Choose a section on the left.");
    return ini;
}

// Odd numbers get the button "open", even ones "install": Items({1, 2}) gives Entry 1 with
// file1.pdf and open, then Entry 2 with file2.pdf and install. The numbers are written as given,
// so leaving one out makes a gap.
std::string Items(std::initializer_list<int> numbers) {
    std::string out;
    for (int n : numbers) {
        const std::string s = std::to_string(n);
        out += "[ITEM_" + s + "]\r\nname=Entry " + s + "\r\nfile=file" + s +
               ".pdf\r\nbutton=" + (n % 2 ? "open" : "install") + "\r\n";
    }
    return out;
}

// What a value reads as through the 32-bit integer reader.
int32_t ReadIntOf(const std::string& value) {
    // Uses a folder of its own and leaves the fixture's file alone. Asking the real reader spares
    // the tests from working out how a form such as 0x10000 is printed in a report.
    TempDir d;
    return IniReader().GetPrivateProfileInt(d.write("v.ini", "[I]\nv=" + value + "\n"), "I", "v",
                                            0);
}

// GoogleTest creates a new fixture object for each test, so folder, state and boxes start fresh
// there; within one test they carry over from load to load.
class LoadConfigurationTest : public ::testing::Test {
protected:
    StartupConfiguration Load(const IniText& ini) { return LoadText(ini.str()); }
    StartupConfiguration LoadText(const std::string& text) {
        // Writes to the same file name at each call, so a second load in a test sees the new text.
        // The loader fills `state` and sends its reports to `boxes`, which records them in place
        // of showing windows.
        return LoadConfiguration(dir.write("QV_Resources.ini", text), state, boxes);
    }
    // The texts alone, in the order shown; titles, icons and buttons need a look at boxes.shown
    // itself.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes.shown)
            out.push_back(b.text);
        return out;
    }

    TempDir dir;
    AppState state;
    ScriptedMessageBoxService boxes;
};

// Expects 16 boxes: the warning, four settings, nine Show_Oka lines and two welcome texts. The
// words are written out here and not taken from MakeConfigReport, so the test does not depend on
// that function being right.
TEST_F(LoadConfigurationTest, NoIniFileGivesWarningThenEveryReportInOrder) {
    // Nothing has been written to the folder yet, so this path names a file that does not exist.
    const StartupConfiguration cfg = LoadConfiguration(dir / "QV_Resources.ini", state, boxes);

    std::vector<MessageBoxRequest> expected;
    expected.push_back({"Warning",
                        "Missing QV_Resources.ini file\r\n\r\nThis application will not run "
                        "properly without this file.",
                        MsgIcon::Critical, MsgButtons::Ok});
    const auto report = [&](const std::string& first, const std::string& example) {
        expected.push_back(
            {"QV_Resources", first + kSyntax + example, MsgIcon::None, MsgButtons::Ok});
    };
    report("The Book name is missing from the INI file.", "Book=Book name");
    report("The default folder setting is missing from the INI file.",
           "DefaultFolder=Default folder value");
    report("The ISBN number is missing from the INI file.", "ISBNID=ISBN ID value");
    report("This book's URL is missing from the INI file.", "URL=URL address");
    for (int n = 0; n < 9; ++n)
        report("Warning: missing name value pair in INI file.",
               "Show_Oka" + std::to_string(n) + " = 1 [or 0]");
    report("The intro text setting is missing from the INI file.", "welcome_text1=[text]");
    report("The intro text setting is missing from the INI file.", "welcome_text2=[text]");
    EXPECT_EQ(boxes.shown, expected);

    EXPECT_FALSE(cfg.iniFileFound);
    // "NoValue" is what a missing text setting reads as; it is stored as the value besides being
    // reported.
    EXPECT_EQ(cfg.bookName, "NoValue");
    EXPECT_TRUE(cfg.placedButtons.empty());
    EXPECT_FALSE(cfg.ninthButtonPlaced);
    EXPECT_TRUE(cfg.showHelpButton);
    EXPECT_TRUE(state.ShowHelpButton);
    // The help settings have working defaults, the button shown and this file name, so their
    // absence gives no box.
    EXPECT_EQ(state.HelpFileName, "oka_help.chm");
    EXPECT_EQ(state.DefaultFolder, "NoValue");
    EXPECT_EQ(state.IsbnId, "NoValue");
    EXPECT_EQ(state.BookUrl, "NoValue");
    // A missing welcome text is left unset, which is not the same as an empty one.
    EXPECT_FALSE(cfg.welcomeText1);
    EXPECT_FALSE(cfg.welcomeText2);
    for (int n = 0; n < 9; ++n) {
        // Empty and not "NoValue": without its Show_Oka line the picture's name is not even read.
        EXPECT_EQ(state.SectionImages[n], "");
        EXPECT_EQ(state.SectionFolders[n], "");
    }
}

TEST_F(LoadConfigurationTest, HiddenIniFileIsNotFoundButStillRead) {
    // A hidden file is not seen by the search (the warning shows) but is still read.
    IniText ini = CompleteIni();
    // The leading dot is what makes the file hidden.
    const auto hidden = dir.write(".hidden.ini", ini.str());
    const StartupConfiguration cfg = LoadConfiguration(hidden, state, boxes);
    EXPECT_FALSE(cfg.iniFileFound);
    // The warning is the only box, since all settings are found when the file is read after it.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], MakeMissingIniWarning());
    EXPECT_EQ(cfg.bookName, "Principles of Biology");
}

TEST_F(LoadConfigurationTest, CompleteFileFillsEveryField) {
    IniText ini = CompleteIni();
    const StartupConfiguration cfg = Load(ini);
    // The message after << is put together only when the check fails, and then at least one box
    // exists, so shown[0] is valid.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
    EXPECT_TRUE(cfg.iniFileFound);
    EXPECT_EQ(cfg.bookName, "Principles of Biology");
    EXPECT_EQ(state.DefaultFolder, R"(C:\Teaching Files)");
    EXPECT_EQ(state.IsbnId, "0-000-00000-0");
    EXPECT_EQ(state.BookUrl, "www.example.com/biology");
    EXPECT_EQ(state.HelpFileName, "biology_help.chm");
    std::vector<PlacedSectionButton> all;
    for (int n = 0; n < 9; ++n) {
        // The first button stands at 144 and each next one 32 lower; button 8 comes to 144 + 32 *
        // 8 = 400.
        all.push_back({n, 144 + 32 * n});
        EXPECT_EQ(state.SectionImages[n], "section" + std::to_string(n) + ".gif");
        EXPECT_EQ(state.SectionAbbreviations[n], "Abbr" + std::to_string(n));
        EXPECT_EQ(state.SectionFolders[n], "Folder" + std::to_string(n));
        EXPECT_EQ(state.SectionHeadings[n], "Heading " + std::to_string(n));
    }
    EXPECT_EQ(cfg.placedButtons, all);
    EXPECT_EQ(cfg.placedButtons.back().top, 400);
    EXPECT_TRUE(cfg.ninthButtonPlaced);
    // The complete file has no show_custom_items line, and its absence counts as 0 without a
    // report, even with the ninth button placed.
    EXPECT_EQ(state.ShowCustomItems, 0);
    EXPECT_FALSE(cfg.customEntriesRead);
    EXPECT_EQ(cfg.welcomeText1, "Welcome to the instructor's resources.");
    EXPECT_EQ(cfg.welcomeText2, "Choose a section on the left.");
}

TEST_F(LoadConfigurationTest, PlacedButtonsFormAColumnWithoutGaps) {
    IniText ini = CompleteIni();
    for (int n = 0; n < 9; ++n)
        ini.Set("Show_Oka" + std::to_string(n), n == 1 || n == 3 ? "1" : "0");
    const StartupConfiguration cfg = Load(ini);
    EXPECT_TRUE(boxes.shown.empty());
    // The position follows the count of buttons placed so far and not the button's number: button
    // 1 takes 144 and button 3 the next place, 144 + 32 = 176.
    EXPECT_EQ(cfg.placedButtons, (std::vector<PlacedSectionButton>{{1, 144}, {3, 176}}));
    EXPECT_FALSE(cfg.ninthButtonPlaced);
    // Shown as 0: picture name read, the rest untouched.
    EXPECT_EQ(state.SectionImages[0], "section0.gif");
    // The file does give Folder0 for this button, so the empty string shows that the key was not
    // read.
    EXPECT_EQ(state.SectionFolders[0], "");
    EXPECT_EQ(state.SectionFolders[3], "Folder3");
}

TEST_F(LoadConfigurationTest, NoValueMarkerAndEmptyValues) {
    IniText ini = CompleteIni();
    // The text that stands for a missing setting cannot be used as a value: a book really called
    // "NoValue" is reported as missing.
    ini.Set("Book", "NoValue");
    // Present but empty is accepted: no report follows, and the empty string is stored.
    ini.Set("URL", "");
    // The welcome texts have another marker for a missing value, "error", so this one is reported
    // and left unset while the empty one below is kept.
    ini.Set("welcome_text1", "error");
    ini.Set("welcome_text2", "");
    const StartupConfiguration cfg = Load(ini);
    EXPECT_EQ(Texts(), (std::vector<std::string>{MakeConfigReport(ConfigReport::B).text,
                                                 MakeConfigReport(ConfigReport::W1).text}));
    EXPECT_EQ(cfg.bookName, "NoValue");
    EXPECT_EQ(state.BookUrl, "");
    EXPECT_FALSE(cfg.welcomeText1);
    EXPECT_EQ(cfg.welcomeText2, "");
}

// Only 1 shows a button. Other values read the picture's name and stop there, without a report
// when it is missing; -1 is treated like a missing Show_Oka line, with its report and no picture
// read.
TEST_F(LoadConfigurationTest, ShowValuesOtherThanOne) {
    struct Case {
        const char* show;
        const char* image; // nullptr: no Oka2_Image line
        std::vector<std::string> reports;
        const char* expectedImage;
    };
    const std::string s2 = MakeConfigReport(ConfigReport::S, 2).text;
    const Case cases[] = {
        {"0", nullptr, {}, "NoValue"},   {"2", nullptr, {}, "NoValue"},
        {"2", "two.gif", {}, "two.gif"}, {"0", "zero.gif", {}, "zero.gif"},
        {"-1", "x.gif", {s2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.show) + " " + (c.image ? c.image : "(none)"));
        // Without the reset, a picture name or a box from the row before could pass for a result
        // of this one.
        state = AppState{};
        boxes.shown.clear();
        IniText ini = CompleteIni();
        ini.Set("Show_Oka2", c.show);
        if (c.image)
            ini.Set("Oka2_Image", c.image);
        else
            ini.Erase("Oka2_Image");
        // These three keys are missing in every row, yet no row expects a report on them: that
        // shows they are not read unless the button is shown.
        ini.Erase("Oka2_Abbreviation");
        ini.Erase("Oka2_Folder");
        ini.Erase("Oka2_Heading");
        const StartupConfiguration cfg = Load(ini);
        EXPECT_EQ(Texts(), c.reports);
        EXPECT_EQ(state.SectionImages[2], c.expectedImage);
        EXPECT_EQ(state.SectionAbbreviations[2], "");
        EXPECT_EQ(state.SectionFolders[2], "");
        EXPECT_EQ(state.SectionHeadings[2], "");
        EXPECT_EQ(cfg.placedButtons.size(), 8u);
    }
}

// With Show_Oka2=1 and no picture the button is not placed, but its remaining keys are still read
// and reported on, in the order picture, folder, heading.
TEST_F(LoadConfigurationTest, ShownButtonWithoutPictureIsReportedAndStillRead) {
    IniText ini = CompleteIni();
    ini.Erase("Oka2_Image");
    ini.Erase("Oka2_Folder");
    ini.Erase("Oka2_Heading");
    const StartupConfiguration cfg = Load(ini);
    EXPECT_EQ(Texts(), (std::vector<std::string>{MakeConfigReport(ConfigReport::M, 2).text,
                                                 MakeConfigReport(ConfigReport::F, 2).text,
                                                 MakeConfigReport(ConfigReport::H, 2).text}));
    EXPECT_EQ(state.SectionImages[2], "NoValue");
    EXPECT_EQ(state.SectionAbbreviations[2], "Abbr2");
    EXPECT_EQ(state.SectionFolders[2], "NoValue");
    EXPECT_EQ(cfg.placedButtons.size(), 8u);
    // Button 3 moves up into the place left free: index 2 of the list, 144 + 2 * 32 = 208.
    EXPECT_EQ(cfg.placedButtons[2], (PlacedSectionButton{3, 208}));
}

TEST_F(LoadConfigurationTest, MissingShowKeyReadsNothingElseOfThatButton) {
    IniText ini = CompleteIni();
    ini.Erase("Show_Oka5");
    // Removed as well, to show that it goes unreported: the missing Show_Oka5 line ends the
    // reading for this button.
    ini.Erase("Oka5_Abbreviation");
    Load(ini);
    EXPECT_EQ(Texts(), (std::vector<std::string>{MakeConfigReport(ConfigReport::S, 5).text}));
    EXPECT_EQ(state.SectionImages[5], "");
    EXPECT_EQ(state.SectionFolders[5], "");
}

TEST_F(LoadConfigurationTest, ShowHelp) {
    // The first pair is typed so that the plain braces after it get their type. An empty value
    // shows the button, as a missing line does, while text that is no number hides it like 0.
    for (const auto& [value, shown] : {std::pair{"0", false},
                                       {"5", true},
                                       {"-1", true},
                                       {"", true},
                                       {"abc", false},
                                       {"0x0", false}}) {
        SCOPED_TRACE(value);
        IniText ini = CompleteIni();
        ini.Set("show_help", value);
        EXPECT_EQ(Load(ini).showHelpButton, shown);
        // The flag is kept in two places, the returned configuration and the state, and both must
        // agree.
        EXPECT_EQ(state.ShowHelpButton, shown);
    }
}

TEST_F(LoadConfigurationTest, CustomEntries) {
    struct Case {
        const char* what;
        std::string items;
        std::vector<CustomEntry> expected;
    };
    // Entries are read from ITEM_1 upwards until a name is missing, so ITEM_4 after a gap is not
    // reached. The first entry is kept even when its section is missing. A missing name or file
    // reads as "Error" and a missing button as "open"; the name "error" in small letters ends the
    // list, while "Error" counts as a name.
    const Case cases[] = {
        {"three in order",
         Items({1, 2, 3}),
         {{"Entry 1", "file1.pdf", "open"},
          {"Entry 2", "file2.pdf", "install"},
          {"Entry 3", "file3.pdf", "open"}}},
        {"a gap ends the list",
         Items({1, 2, 4}),
         {{"Entry 1", "file1.pdf", "open"}, {"Entry 2", "file2.pdf", "install"}}},
        {"no ITEM_1 still gives one entry", Items({2, 3}), {{"Error", "Error", "open"}}},
        {"name only", "[ITEM_1]\r\nname=Only a name\r\n", {{"Only a name", "Error", "open"}}},
        {"a name that is literally error ends the list",
         Items({1}) + "[ITEM_2]\r\nname=error\r\nfile=x\r\n" + Items({3}),
         {{"Entry 1", "file1.pdf", "open"}}},
        {"other letter case of error is a name",
         "[item_1]\r\nNAME=Error\r\n",
         {{"Error", "Error", "open"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state = AppState{};
        boxes.shown.clear();
        IniText ini = CompleteIni();
        ini.Set("show_custom_items", "1");
        ini.extra = c.items;
        const StartupConfiguration cfg = Load(ini);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(cfg.customEntriesRead);
        EXPECT_EQ(state.ShowCustomItems, 1);
        // Stops the test on a wrong count, because the loop below indexes both lists up to the
        // expected size.
        ASSERT_EQ(state.CustomEntries.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(state.CustomEntries[i].name, c.expected[i].name);
            EXPECT_EQ(state.CustomEntries[i].file, c.expected[i].file);
            EXPECT_EQ(state.CustomEntries[i].button, c.expected[i].button);
        }
    }
}

TEST_F(LoadConfigurationTest, CustomItemsOnlyWhenTheNinthButtonIsPlaced) {
    struct Case {
        const char* show8;
        bool image;
        std::vector<std::string> reports;
    };
    // The ninth button drops out in two ways: hidden by its Show value, or shown but without a
    // picture. Both must also switch off the custom entries, although the file asks for them and
    // contains two.
    const Case cases[] = {
        {"0", true, {}},
        {"1", false, {MakeConfigReport(ConfigReport::M, 8).text}},
    };
    for (const Case& c : cases) {
        state = AppState{};
        boxes.shown.clear();
        IniText ini = CompleteIni();
        ini.Set("show_custom_items", "1");
        ini.Set("Show_Oka8", c.show8);
        if (!c.image)
            ini.Erase("Oka8_Image");
        ini.extra = Items({1, 2});
        const StartupConfiguration cfg = Load(ini);
        EXPECT_EQ(Texts(), c.reports);
        EXPECT_FALSE(cfg.ninthButtonPlaced);
        EXPECT_FALSE(cfg.customEntriesRead);
        EXPECT_EQ(state.ShowCustomItems, 0);
        EXPECT_TRUE(state.CustomEntries.empty());
    }
}

TEST_F(LoadConfigurationTest, CustomItemsReadBetweenImageAndAbbreviationOfButton8) {
    // The reports show the order of the reads: the custom-items value is reported after the
    // picture of button 8 and before its abbreviation.
    IniText ini = CompleteIni();
    // Out of the 16-bit range, so the value itself causes a report and takes a visible place in
    // the order of boxes.
    ini.Set("show_custom_items", "99999");
    ini.Erase("Oka8_Abbreviation");
    ini.Erase("welcome_text1");
    const StartupConfiguration cfg = Load(ini);
    // ASSERT, because the checks below index the three boxes.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].title, "QV_Resources");
    EXPECT_NE(boxes.shown[0].text.find("show_custom_items"), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("99999"), std::string::npos);
    EXPECT_EQ(boxes.shown[1].text, MakeConfigReport(ConfigReport::A, 8).text);
    EXPECT_EQ(boxes.shown[2].text, MakeConfigReport(ConfigReport::W1).text);
    // The rejected value counts as 0: no custom entries, but the ninth button itself stays placed.
    EXPECT_EQ(state.ShowCustomItems, 0);
    EXPECT_TRUE(cfg.ninthButtonPlaced);
}

TEST_F(LoadConfigurationTest, OutOfRangeShowValueIsReportedAndTheButtonHidden) {
    // -32769 is just below the 16-bit range. 65537 is 65536 + 1 and would become 1 if it were cut
    // to 16 bits, wrongly showing the button; 0x10000 would become 0 in the same way and hide the
    // fault.
    for (const char* value : {"99999", "-32769", "65537", "0x10000"}) {
        SCOPED_TRACE(value);
        state = AppState{};
        boxes.shown.clear();
        IniText ini = CompleteIni();
        ini.Set("Show_Oka3", value);
        const StartupConfiguration cfg = Load(ini);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].title, "QV_Resources");
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
        EXPECT_NE(boxes.shown[0].text.find("Show_Oka3"), std::string::npos);
        // The report gives the number as it was read, in decimal, and not the characters of the
        // file; this matters for the hexadecimal row.
        EXPECT_NE(boxes.shown[0].text.find(std::to_string(ReadIntOf(value))), std::string::npos);
        EXPECT_EQ(cfg.placedButtons.size(), 8u);
        // After the report the button is treated as with 0: its picture's name is read, its folder
        // is not.
        EXPECT_EQ(state.SectionImages[3], "section3.gif");
        EXPECT_EQ(state.SectionFolders[3], "");
    }
}

// The two ends of the range, next to the values rejected above. Both are accepted without a box,
// and as neither is 1 the buttons stay hidden and their folders unread.
TEST_F(LoadConfigurationTest, LimitsOf16BitValuesAreAccepted) {
    IniText ini = CompleteIni();
    ini.Set("Show_Oka3", "32767");
    ini.Set("Show_Oka4", "-32768");
    Load(ini);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(state.SectionImages[3], "section3.gif");
    EXPECT_EQ(state.SectionFolders[4], "");
}

// Values keep their first 254 characters; of 300 letters the last 46 are dropped. The setting of
// the book and that of a section have the same limit.
TEST_F(LoadConfigurationTest, LongValuesAreCut) {
    IniText ini = CompleteIni();
    ini.Set("Book", std::string(300, 'B'));
    ini.Set("Oka0_Folder", std::string(300, 'F'));
    const StartupConfiguration cfg = Load(ini);
    EXPECT_EQ(cfg.bookName, std::string(254, 'B'));
    EXPECT_EQ(state.SectionFolders[0], std::string(254, 'F'));
}

TEST_F(LoadConfigurationTest, EncodingsAndLineEnds) {
    const std::string plain = CompleteIni().str();
    std::string crOnly = plain;
    // Each line ended in CR and LF; taking the LF out leaves files whose lines end in CR alone.
    std::erase(crOnly, '\n');
    // The byte order mark of little-endian UTF-16. The loop then writes each character as its byte
    // followed by a zero byte, which is right only because the text is plain ASCII.
    std::string utf16 = "\xFF\xFE";
    for (char c : plain) {
        utf16 += c;
        utf16 += '\0';
    }
    // The three forms hold the same settings, so each must load without a report and place all
    // nine buttons.
    for (const std::string& text : {crOnly, "\xEF\xBB\xBF" + plain, utf16}) {
        state = AppState{};
        boxes.shown.clear();
        const StartupConfiguration cfg = LoadText(text);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(cfg.bookName, "Principles of Biology");
        EXPECT_EQ(cfg.placedButtons.size(), 9u);
    }
}

TEST_F(LoadConfigurationTest, GarbageFilesReportAndFinish) {
    std::string garbage;
    // A fixed start value makes the same 100000 bytes on every run, so a failure can be repeated.
    // The multiplication overflows on purpose, which is well defined for an unsigned type, and the
    // top 8 bits of each step become one byte.
    uint32_t x = 99;
    for (int i = 0; i < 100000; ++i) {
        x = x * 1664525 + 1013904223;
        garbage += static_cast<char>(x >> 24);
    }
    // The `s` suffix keeps the characters after the \0; as a plain C string the third text would
    // end at "[INIT]". At least 15 reports are then due: four settings, nine Show_Oka lines and
    // two welcome texts.
    for (const std::string& text :
         {garbage, std::string(10000, '\0'), "[INIT]\0Book=x\n"s, "\xFF\xFE"s}) {
        state = AppState{};
        boxes.shown.clear();
        LoadText(text);
        // The file exists: no warning, and each required setting is reported.
        ASSERT_GE(boxes.shown.size(), 15u);
        // The first box is about the book's name, so the missing-file warning did not come before
        // it.
        EXPECT_EQ(boxes.shown.front().text, MakeConfigReport(ConfigReport::B).text);
    }
}

TEST_F(LoadConfigurationTest, HundredThousandItemsAreCutAndReported) {
    IniText ini = CompleteIni();
    ini.Set("show_custom_items", "1");
    std::string items;
    // Reserves 40 bytes an item, more than the 27 of the longest one, so the string does not have
    // to grow while it is filled.
    items.reserve(100000 * 40);
    for (int n = 1; n <= 100000; ++n)
        items += "[ITEM_" + std::to_string(n) + "]\nname=N" + std::to_string(n) + "\n";
    ini.extra = items;
    Load(ini);
    // One report for the whole surplus, not one for each entry left out.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0], MakeTooManyCustomEntriesReport(kMaxCustomEntries));
    ASSERT_EQ(state.CustomEntries.size(), static_cast<std::size_t>(kMaxCustomEntries));
    // Numbering starts at 1, so the name of the last entry equals the limit: 32766 entries are
    // kept, and the first ones rather than the last.
    EXPECT_EQ(state.CustomEntries.back().name, "N32766");
    EXPECT_EQ(state.CustomEntries.back().file, "Error");
}

// The other side of the limit: a full list that ends by itself is complete and must not be
// reported as cut, so the loader has to tell "reached the limit" from "more follows".
TEST_F(LoadConfigurationTest, ExactlyTheLimitOfItemsIsNotReported) {
    IniText ini = CompleteIni();
    ini.Set("show_custom_items", "1");
    std::string items;
    for (int n = 1; n <= kMaxCustomEntries; ++n)
        items += "[ITEM_" + std::to_string(n) + "]\nname=N\n";
    ini.extra = items;
    Load(ini);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(state.CustomEntries.size(), static_cast<std::size_t>(kMaxCustomEntries));
}

} // namespace
