/*
 * Sets up a disc folder with its .ini and button pictures, and drives a main window started on it.
 * A test typically builds the text with IniWithSections, writes it with WriteIni, then calls Start
 * before any Click, since Click needs the form that Start creates.
 */
#include "support/TestDisc.h"

#include "views/ButtonDispatch.h"
#include "views/HoverOverlay.h"

#include <cstdlib>
#include <stdexcept>

std::filesystem::path SampleDiscFolder() {
    const char* src = std::getenv("QV_SOURCE_DIR");
    // The environment variable wins over the path built into the program.
    std::filesystem::path root = src ? src : QV_SOURCE_DIR_DEFAULT;
    return root / "sample-disc";
}

TestDisc::TestDisc(bool pictures) {
    if (pictures)
        std::filesystem::copy(SampleDiscFolder() / "buttons", dir_.path() / "buttons",
                              std::filesystem::copy_options::recursive);
}

void TestDisc::WriteIni(const std::string& text) const {
    std::string out;
    // Text should use bare "\n": a "\r\n" passed in would come out as "\r\r\n".
    for (char c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    dir_.write("QV_Resources.ini", out);
}

std::filesystem::path TestDisc::File(const std::string& rel, const std::string& bytes) const {
    return dir_.write(rel, bytes);
}

std::filesystem::path TestDisc::Folder(const std::string& rel) const {
    return dir_.mkdir(rel);
}

std::string IniWithSections(const std::vector<std::pair<int, std::string>>& sections,
                            const std::string& extra) {
    static const char* const kPictures[] = {"manual.gif", "slides.gif", "testbank.gif",
                                            "images.gif", "labs.gif",   "syllabus.gif",
                                            "data.gif",   "video.gif",  "web.gif"};
    std::string ini = "[INIT]\nBook=Test Book\nDefaultFolder=C:\\Teaching Files\n"
                      "ISBNID=978-0-00-000000-0\nURL=www.example.com\nshow_help=1\n";
    for (int n = 0; n < 9; ++n) {
        std::string folder;
        // The last pair with a given number wins, and numbers outside 0 to 8 are ignored. An empty
        // folder name hides the section just as a missing pair does.
        for (const auto& [i, f] : sections)
            if (i == n)
                folder = f;
        const std::string N = std::to_string(n);
        if (folder.empty()) {
            ini += "Show_Oka" + N + "=0\n";
            continue;
        }
        // For example, {2, "Exams"} gives Show_Oka2=1, Oka2_Image=testbank.gif and
        // Oka2_Folder=Exams.
        ini += "Show_Oka" + N + "=1\nOka" + N + "_Image=" + kPictures[n] + "\nOka" + N +
               "_Abbreviation=Abbr" + N + "\nOka" + N + "_Folder=" + folder + "\nOka" + N +
               "_Heading=Heading " + N + "\n";
    }
    ini += "welcome_text1=Welcome one\nwelcome_text2=Welcome two\n";
    ini += extra;
    return ini;
}

void FormFixture::Start(const TestDisc& disc) {
    form = CreateMainForm(state, messages, disc.Paths());
    // Attached only once the form exists, so the scripted runner takes no part in its creation.
    form->modals = &modals;
}

void FormFixture::Click(ImageControl* button) {
    // The pointer reaches the button, then the click lands on the overlay above it.
    button->onMouseMove();
    // The dispatch receives the form but not the button, so the move has to come first.
    DispatchButtonClick(*form);
}

std::vector<int> SelectedRows(const FileListControl& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i))
            rows.push_back(i);
    return rows;
}
