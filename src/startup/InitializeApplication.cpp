#include "startup/InitializeApplication.h"

#include "browse/DiscFiles.h"
#include "config/LoadConfiguration.h"
#include "controls/PictureFile.h"
#include "startup/MainWindow.h"
#include "views/HoverOverlay.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace {

// The one box that names every picture start-up could not load.
void ReportMissingPictures(frmMainForm& f, const std::vector<std::string>& missing) {
    if (missing.empty())
        return;
    std::string text = missing.size() == 1 ? "This picture of the disc could not be loaded:"
                                           : "These pictures of the disc could not be loaded:";
    text += "\r\n";
    for (const std::string& p : missing)
        text +=
            "\r\n" + QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())).toStdString();
    f.messages.Show({"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok});
}

// The hover pictures the user can reach: those of the shown section buttons, Exit, Help when
// it is shown, Open and Install, Save and Home. Those that cannot be loaded are added to
// missing, so that the disc's maker sees them in the same warning.
void CheckHoverPictures(const frmMainForm& f, const StartupConfiguration& config,
                        std::vector<std::string>& missing) {
    const AppState& s = f.state;
    std::vector<std::string> reachable;
    for (const PlacedSectionButton& placed : config.placedButtons)
        reachable.push_back(s.HoverImages[static_cast<size_t>(placed.index)]);
    reachable.push_back(s.HoverImages[9]);
    if (s.ShowHelpButton)
        reachable.push_back(s.HoverImages[10]);
    reachable.push_back(s.HoverImages[11]);
    reachable.push_back(DiscPath(s, "buttons\\btn_install_over.gif"));
    reachable.push_back(s.HoverImages[12]);
    reachable.push_back(s.HoverImages[13]);
    for (const std::string& path : reachable) {
        if (std::find(missing.begin(), missing.end(), path) != missing.end())
            continue;
        if (!CanLoadPicture(FindOnDisc(s, path), nullptr, s.Disc.get()))
            missing.push_back(path);
    }
}

bool Given(const std::string& value) {
    return !value.empty() && value != "NoValue";
}

// The name of section button n: its heading, else the last part of its folder, else its number.
std::string SectionButtonName(const AppState& s, size_t n) {
    if (Given(s.SectionHeadings[n]))
        return s.SectionHeadings[n];
    std::string folder = s.SectionFolders[n];
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        folder.pop_back();
    const size_t cut = folder.find_last_of("\\/");
    if (cut != std::string::npos)
        folder = folder.substr(cut + 1);
    if (Given(folder))
        return folder;
    return "Section " + std::to_string(n + 1);
}

} // namespace

void InitializeApplication(frmMainForm& f, const DiscPaths& disc) {
    AppState& s = f.state;
    s.AppFolder = disc.appFolder;
    if (s.AppFolder.empty() || s.AppFolder.back() != '/')
        s.AppFolder += '/';
    s.Disc = disc.access ? disc.access : FolderDiscAccess(s.AppFolder);

    std::vector<std::string> missing;
    const auto load = [&](ImageControl* control, const std::string& rel) {
        const std::string path = DiscPath(s, rel);
        if (!LoadDiscPicture(s, control, path))
            missing.push_back(path);
    };
    {
        const std::string path = DiscPath(s, "buttons\\backgrnd.gif");
        if (!f.LoadBackground(FindOnDisc(s, path), s.Disc.get()))
            missing.push_back(path);
    }
    load(f.imgExitApp, "buttons\\btn_exit.gif");
    load(f.imgHelp, "buttons\\btn_help.gif");
    load(f.imgOpenInstall, "buttons\\btn_open.gif");
    load(f.imgSave, "buttons\\btn_save.gif");
    load(f.imgHome, "buttons\\btn_home_over.gif");
    f.lblChapter->SetCaption("");
    f.BringOverlayToFront();

    const StartupConfiguration config = LoadConfiguration(disc.iniPath, s, f.messages, *s.Disc);

    f.imgHelp->setVisible(s.ShowHelpButton);
    for (const PlacedSectionButton& placed : config.placedButtons) {
        ImageControl* button = f.imgOka[static_cast<size_t>(placed.index)];
        button->Move(0, placed.top);
        load(button, "buttons\\" + s.SectionImages[static_cast<size_t>(placed.index)]);
        button->show();
    }
    // Assistive technology reads each section button by its heading, or by its folder's name
    // when the disc gives no heading.
    for (size_t n = 0; n < AppState::kSections; ++n)
        f.imgOka[n]->setAccessibleName(QString::fromStdString(SectionButtonName(s, n)));

    if (config.customEntriesRead) {
        for (const CustomEntry& entry : s.CustomEntries)
            f.lstCustomEntries->AddItem(entry.name);
        f.lstCustomEntries->SetPlace(216, 200, 225, 240);
    }

    f.lblIntroTextBook->SetCaption("\"" + config.bookName + "\"");
    if (config.welcomeText1)
        f.lblIntroText->SetCaption(*config.welcomeText1);
    if (config.welcomeText2)
        f.lblIntroText2->SetCaption(*config.welcomeText2);
    f.lblBookName->SetCaption(config.bookName);

    s.AtHome = true;
    PrepareHoverImages(f, config.ninthButtonPlaced);
    CheckHoverPictures(f, config, missing);
    ReportMissingPictures(f, missing);
}
