#include "startup/InitializeApplication.h"

#include "browse/DiscFiles.h"
#include "config/LoadConfiguration.h"
#include "pictures/PictureFile.h"
#include "startup/MainWindow.h"
#include "startup/StartupPictures.h"
#include "views/HoverOverlay.h"

#include <algorithm>
#include <vector>

namespace {

// The hover pictures the user can reach that cannot be loaded are added to missing, so that the
// disc's maker sees them in the same warning. One that start-up has just loaded to show it (the
// highlighted Home button's) is not decoded a second time.
void CheckHoverPictures(const frmMainForm& f, const StartupConfiguration& config,
                        const std::vector<std::string>& loaded, std::vector<std::string>& missing) {
    const AppState& s = f.state;
    for (const std::string& path : ReachableHoverPictures(s, config)) {
        if (std::find(missing.begin(), missing.end(), path) != missing.end() ||
            std::find(loaded.begin(), loaded.end(), path) != loaded.end())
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

bool InitializeBackground(frmMainForm& f, const DiscPaths& disc) {
    AppState& s = f.state;
    s.AppFolder = disc.appFolder;
    if (s.AppFolder.empty() || s.AppFolder.back() != '/')
        s.AppFolder += '/';
    s.Disc = disc.access ? disc.access : FolderDiscAccess(s.AppFolder);
    return f.LoadBackground(FindOnDisc(s, DiscPath(s, kFixedPictures[0])), s.Disc.get());
}

void InitializeApplication(frmMainForm& f, const DiscPaths& disc,
                           std::optional<bool> backgroundLoaded) {
    AppState& s = f.state;
    if (!backgroundLoaded)
        backgroundLoaded = InitializeBackground(f, disc);

    std::vector<std::string> missing, loaded;
    const auto load = [&](ImageControl* control, const std::string& rel) {
        const std::string path = DiscPath(s, rel);
        if (LoadDiscPicture(s, control, path))
            loaded.push_back(path);
        else
            missing.push_back(path);
    };
    if (!*backgroundLoaded)
        missing.push_back(DiscPath(s, kFixedPictures[0]));
    load(f.imgExitApp, kFixedPictures[1]);
    load(f.imgHelp, kFixedPictures[2]);
    load(f.imgOpenInstall, kFixedPictures[3]);
    load(f.imgSave, kFixedPictures[4]);
    load(f.imgHome, kFixedPictures[5]);
    f.lblChapter->SetCaption("");
    f.BringOverlayToFront();

    const StartupConfiguration config = LoadConfiguration(disc.iniPath, s, f.messages, *s.Disc);

    f.imgHelp->setVisible(s.ShowHelpButton);
    const std::vector<std::string> sectionPictures = SectionPicturePaths(s, config);
    for (size_t i = 0; i < config.placedButtons.size(); ++i) {
        const PlacedSectionButton& placed = config.placedButtons[i];
        ImageControl* button = f.imgOka[static_cast<size_t>(placed.index)];
        button->Move(0, placed.top);
        if (!LoadDiscPicture(s, button, sectionPictures[i]))
            missing.push_back(sectionPictures[i]);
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
    CheckHoverPictures(f, config, loaded, missing);
    if (!missing.empty())
        f.messages.Show(MakeMissingPicturesWarning(missing));
}
