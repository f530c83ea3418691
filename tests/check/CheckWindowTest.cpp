// The check says what the window shows: the same broken disc started in the window (with the
// scripted message boxes recording every box) and checked gives the same texts.
#include "CheckFixture.h"

#include "forms/frmMainForm.h"
#include "startup/StartupPictures.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return lines;
        start = end + 2;
    }
}

TEST(CheckWindowTest, TheCheckGivesTheTextsTheWindowShowsForTheSameDisc) {
    // Faults: a missing setting, a missing heading, two pictures that cannot be loaded, an
    // empty section, a custom entry whose file is missing.
    TestDisc disc;
    std::string ini = IniWithSections({{0, "Manual"}, {1, "Slides"}, {8, "Web"}},
                                      "helpname=help.htm\nshow_custom_items=1\n"
                                      "[ITEM_1]\nname=Guide\nfile=Web\\guide.htm\n");
    ini.replace(ini.find("ISBNID="), ini.find('\n', ini.find("ISBNID=")) - ini.find("ISBNID=") + 1,
                "");
    ini.replace(ini.find("Oka1_Heading=Heading 1\n"), 23, "");
    disc.WriteIni(ini);
    disc.File("help.htm");
    disc.File("Manual/a.txt");
    disc.Folder("Slides");
    fs::remove(disc.dir() / "buttons/btn_home_over.gif");
    disc.File("buttons/slides.gif", "GIF89a broken");

    const DiscCheck check = CheckDisc(CheckLauncherPath(), disc.dir().path());
    EXPECT_EQ(check.status, 1);
    std::vector<std::string> startupTexts;
    std::vector<std::string> pictures;
    std::string emptySection, customEntry;
    for (const Finding& f : check.findings) {
        if (f.text.starts_with("Sorry"))
            emptySection = f.text;
        if (f.severity != Severity::Error)
            continue;
        if (f.text.starts_with("This picture of the disc could not be loaded")) {
            // The words of start-up's box for that one picture, then why.
            pictures.push_back(disc.AppFolder() + f.where);
            EXPECT_TRUE(
                f.text.starts_with(MakeMissingPicturesWarning({pictures.back()}).text + "\r\n\r\n"))
                << f.text;
        } else if (f.text.starts_with("File: "))
            customEntry = f.text;
        else
            startupTexts.push_back(f.text);
    }

    FormFixture window;
    window.Start(disc);
    const std::vector<MessageBoxRequest> shown = window.messages.shown;
    ASSERT_FALSE(shown.empty());
    // Start-up's reports, in its order, then its one box naming every picture.
    std::vector<std::string> reports;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        reports.push_back(shown[i].text);
    EXPECT_EQ(startupTexts, reports);
    EXPECT_EQ(startupTexts.size(), 2u);
    const std::vector<std::string> listed = Lines(shown.back().text);
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(listed.begin() + 2, listed.end()), pictures);
    EXPECT_EQ(pictures.size(), 2u);

    // The empty section, when its button is clicked; its heading is the default "NoValue".
    window.messages.shown.clear();
    window.Click(window.form->imgOka[1]);
    ASSERT_EQ(window.messages.shown.size(), 1u);
    EXPECT_EQ(window.messages.shown[0].text, emptySection);
    EXPECT_EQ(emptySection, "Sorry, there are no NoValue on this CD.");

    // The custom entry, when it is opened.
    window.messages.shown.clear();
    window.Click(window.form->imgOka[8]);
    window.Click(window.form->imgOpenInstall);
    ASSERT_EQ(window.messages.shown.size(), 1u);
    EXPECT_EQ(window.messages.shown[0].text, customEntry);
    EXPECT_FALSE(customEntry.empty());
}

} // namespace
