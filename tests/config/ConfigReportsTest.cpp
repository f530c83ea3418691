/*
 * Pins the message boxes for configuration faults word for word. A table pairs each report and its
 * button number with the full text, and one test builds each box and compares it whole. The
 * warning for a missing .ini has a test of its own because it differs in title and icon.
 */
#include "config/ConfigReports.h"

#include <gtest/gtest.h>

namespace {

// `n` is the button number handed to MakeConfigReport; rows for settings that belong to no button
// pass 0. With 3, the M, A and H rows expect the 3 in the sentence and Oka9 in the example line,
// while S expects its number in the example: 7 gives Show_Oka7.
struct ReportCase {
    ConfigReport report;
    int n;
    const char* text;
};

// Every report, with the exact words and line breaks the boxes show.
const ReportCase kReports[] = {
    {ConfigReport::B, 0,
     "The Book name is missing from the INI file.\r\n\r\nThe correct syntax for this name/value "
     "pair is:\r\nBook=Book name"},
    {ConfigReport::D, 0,
     "The default folder setting is missing from the INI file.\r\n\r\nThe correct syntax for "
     "this name/value pair is:\r\nDefaultFolder=Default folder value"},
    {ConfigReport::I, 0,
     "The ISBN number is missing from the INI file.\r\n\r\nThe correct syntax for this "
     "name/value pair is:\r\nISBNID=ISBN ID value"},
    {ConfigReport::U, 0,
     "This book's URL is missing from the INI file.\r\n\r\nThe correct syntax for this "
     "name/value pair is:\r\nURL=URL address"},
    {ConfigReport::S, 7,
     "Warning: missing name value pair in INI file.\r\n\r\nThe correct syntax for this "
     "name/value pair is:\r\nShow_Oka7 = 1 [or 0]"},
    {ConfigReport::M, 3,
     "The image name for the 3(st/nd/rd/th) menu button is missing from the INI file.\r\n\r\nThe "
     "correct syntax for this name/value pair is:\r\nOka9_Image=GIF file"},
    {ConfigReport::A, 3,
     "The folder name for the 3(st/nd/rd/th) menu button is missing from the INI "
     "file.\r\n\r\nThe correct syntax for this name/value pair is:\r\nOka9_Abbreviation=folder "
     "name"},
    {ConfigReport::F, 0,
     "The folder name for the 0(st/nd/rd/th) menu button is missing from the INI "
     "file.\r\n\r\nThe correct syntax for this name/value pair is:\r\nOka9_Folder=folder name"},
    {ConfigReport::H, 3,
     "The heading text for the3th menu button is missing from the INI file.\r\n\r\nThe correct "
     "syntax for this name/value pair is:\r\nOka9_Heading=heading text"},
    {ConfigReport::W1, 0,
     "The intro text setting is missing from the INI file.\r\n\r\nThe correct syntax for this "
     "name/value pair is:\r\nwelcome_text1=[text]"},
    {ConfigReport::W2, 0,
     "The intro text setting is missing from the INI file.\r\n\r\nThe correct syntax for this "
     "name/value pair is:\r\nwelcome_text2=[text]"},
};

// Compares the whole request, so a changed title, icon or button set fails as surely as a changed
// word.
TEST(ConfigReports, ExactTextsTitleAndButtons) {
    for (const auto& c : kReports) {
        // Names the failing row by its text, as the loop runs through all of them in one test.
        SCOPED_TRACE(c.text);
        const MessageBoxRequest box = MakeConfigReport(c.report, c.n);
        EXPECT_EQ(box, (MessageBoxRequest{"QV_Resources", c.text, MsgIcon::None, MsgButtons::Ok}));
    }
}

// The only box here with the title "Warning" and the critical icon.
TEST(ConfigReports, MissingFileWarning) {
    EXPECT_EQ(MakeMissingIniWarning(),
              (MessageBoxRequest{"Warning",
                                 "Missing QV_Resources.ini file\r\n\r\nThis application will not "
                                 "run properly without this file.",
                                 MsgIcon::Critical, MsgButtons::Ok}));
}

} // namespace
