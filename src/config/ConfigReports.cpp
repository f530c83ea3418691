/*
 * Builds the message boxes for configuration problems as plain request values; showing them is
 * left to the caller. Missing settings and out-of-range numbers share the layout of SyntaxReport,
 * which, like the report of too many entries, goes through AppBox for its title and button. The
 * two warnings about the file itself are built directly, with their own title and a critical icon.
 */
#include "config/ConfigReports.h"

#include <string>

namespace {

constexpr const char* kCrLf = "\r\n";

// Takes the text by value so that a temporary can be moved into the request.
MessageBoxRequest AppBox(std::string text) {
    return MessageBoxRequest{kAppTitle, std::move(text), MsgIcon::None, MsgButtons::Ok};
}

MessageBoxRequest SyntaxReport(const std::string& firstLine, const std::string& example) {
    // The first kCrLf ends the opening line and the second makes the empty line below it.
    return AppBox(firstLine + kCrLf + kCrLf +
                  "The correct syntax for this name/value pair is:" + kCrLf + example);
}

} // namespace

// `n` reaches the text only in the reports that name a section; for the others the default 0 is
// converted but not used.
MessageBoxRequest MakeConfigReport(ConfigReport report, int n) {
    const std::string num = std::to_string(n);
    switch (report) {
    case ConfigReport::B:
        return SyntaxReport("The Book name is missing from the INI file.", "Book=Book name");
    case ConfigReport::D:
        return SyntaxReport("The default folder setting is missing from the INI file.",
                            "DefaultFolder=Default folder value");
    case ConfigReport::I:
        return SyntaxReport("The ISBN number is missing from the INI file.",
                            "ISBNID=ISBN ID value");
    case ConfigReport::U:
        return SyntaxReport("This book's URL is missing from the INI file.", "URL=URL address");
    // For n = 3 the example line reads "Show_Oka3 = 1 [or 0]".
    case ConfigReport::S:
        return SyntaxReport("Warning: missing name value pair in INI file.",
                            "Show_Oka" + num + " = 1 [or 0]");
    case ConfigReport::M:
        return SyntaxReport("The image name for the " + num +
                                "(st/nd/rd/th) menu button is missing from the INI file.",
                            "Oka9_Image=GIF file");
    case ConfigReport::A:
        return SyntaxReport("The folder name for the " + num +
                                "(st/nd/rd/th) menu button is missing from the INI file.",
                            "Oka9_Abbreviation=folder name");
    // Shares its first line with case A; only the example line, _Folder against _Abbreviation,
    // tells the two boxes apart.
    case ConfigReport::F:
        return SyntaxReport("The folder name for the " + num +
                                "(st/nd/rd/th) menu button is missing from the INI file.",
                            "Oka9_Folder=folder name");
    case ConfigReport::H:
        return SyntaxReport("The heading text for the" + num +
                                "th menu button is missing from the INI file.",
                            "Oka9_Heading=heading text");
    case ConfigReport::W1:
        return SyntaxReport("The intro text setting is missing from the INI file.",
                            "welcome_text1=[text]");
    case ConfigReport::W2:
        return SyntaxReport("The intro text setting is missing from the INI file.",
                            "welcome_text2=[text]");
    }
    // Reached only by a value that is none of the enumerators; it gives a box with empty text.
    return AppBox({});
}

MessageBoxRequest MakeMissingIniWarning() {
    return MessageBoxRequest{"Warning",
                             std::string("Missing QV_Resources.ini file") + kCrLf + kCrLf +
                                 "This application will not run properly without this file.",
                             MsgIcon::Critical, MsgButtons::Ok};
}

MessageBoxRequest MakeUnreadableIniWarning(std::string_view path, std::string_view reason) {
    std::string text = "The configuration file \"";
    text += path;
    text += "\" cannot be read: ";
    text += reason;
    text += ".";
    return MessageBoxRequest{"Warning", text, MsgIcon::Critical, MsgButtons::Ok};
}

// The value comes as text because it does not fit a 16-bit integer: 40000 is shown in full.
MessageBoxRequest MakeOutOfRangeReport(std::string_view key, std::string_view value,
                                       std::string_view example) {
    return SyntaxReport("The value " + std::string(value) + " of " + std::string(key) +
                            " in the INI file is outside the range -32768 to 32767.",
                        std::string(example));
}

// The limit appears twice, as the count and in the name of the last section shown, so both follow
// the one argument.
MessageBoxRequest MakeTooManyCustomEntriesReport(int limit) {
    const std::string num = std::to_string(limit);
    return AppBox("The INI file holds more than " + num +
                  " custom entries (sections ITEM_1, ITEM_2, ...)." + kCrLf + kCrLf +
                  "Only the entries ITEM_1 to ITEM_" + num + " are shown.");
}
