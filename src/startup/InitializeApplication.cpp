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

std::vector<std::string> InitializeApplication(frmMainForm& f, const DiscPaths& disc,
                                               std::optional<bool> backgroundLoaded) {
    AppState& s = f.state;
    if (!backgroundLoaded)
        backgroundLoaded = InitializeBackground(f, disc);
    // The configuration and the pictures are found, tested and read in one pass over the disc.
    const std::shared_ptr<const void> lookups = s.Disc->BeginLookups();

    // The fixed pictures in their order, then the section pictures. Those the first frame
    // shows are loaded once the configuration has told which they are, in the order they lie
    // on the disc; the others are loaded when their controls are first shown.
    struct Setting {
        ImageControl* control;
        std::string path;
        bool now = false;    // shown in the first frame: loaded before it
        bool loaded = false; // loaded now, and it could be
    };
    std::vector<Setting> pictures = {
        {f.imgExitApp, DiscPath(s, kFixedPictures[1])},
        {f.imgHelp, DiscPath(s, kFixedPictures[2])},
        {f.imgOpenInstall, DiscPath(s, kFixedPictures[3])},
        {f.imgSave, DiscPath(s, kFixedPictures[4])},
        {f.imgHome, DiscPath(s, kFixedPictures[5])},
    };
    f.lblChapter->SetCaption("");
    f.BringOverlayToFront();

    const StartupConfiguration config = LoadConfiguration(disc.iniPath, s, f.messages, *s.Disc);

    f.imgHelp->setVisible(s.ShowHelpButton);
    const std::vector<std::string> sectionPictures = SectionPicturePaths(s, config);
    for (size_t i = 0; i < config.placedButtons.size(); ++i) {
        const PlacedSectionButton& placed = config.placedButtons[i];
        ImageControl* button = f.imgOka[static_cast<size_t>(placed.index)];
        button->Move(0, placed.top);
        button->show();
        pictures.push_back({button, sectionPictures[i]});
    }
    // Tested meanwhile, for the "Warning": the hover pictures the window can reach.
    HoverPicturesTest hovers(s, config);
    std::vector<std::string> found;
    for (Setting& p : pictures) {
        p.now = !p.control->isHidden();
        found.push_back(FindOnDisc(s, p.path));
    }
    for (const size_t i : s.Disc->OrderOnDisc(found)) {
        Setting& p = pictures[i];
        if (p.now)
            p.loaded = p.control->LoadPicture(found[i], s.Disc.get());
        else
            p.control->LoadPictureWhenShown(found[i], s.Disc.get());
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

    std::vector<StartupPicture> set;
    for (const Setting& p : pictures)
        set.push_back({p.path, p.now, p.loaded});
    const std::vector<std::string> missing =
        PicturesStartUpNames(s, config, *backgroundLoaded, set, hovers);
    if (!missing.empty())
        f.messages.Show(MakeMissingPicturesWarning(missing));
    return PicturesShownNext(s, config);
}
