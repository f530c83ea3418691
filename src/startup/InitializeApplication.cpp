#include "startup/InitializeApplication.h"

#include "ui/DiscFiles.h"
#include "ui/HoverOverlay.h"
#include "ui/frmMainForm.h"

#include <vector>

void InitializeApplication(frmMainForm& f, const DiscPaths& disc) {
    AppState& s = f.state;
    s.AppFolder = disc.appFolder;
    if (s.AppFolder.empty() || s.AppFolder.back() != '/')
        s.AppFolder += '/';

    std::vector<std::string> missing;
    const auto load = [&](ImageControl* control, const char* rel) {
        const std::string path = DiscPath(s, rel);
        if (!LoadDiscPicture(s, control, path))
            missing.push_back(path);
    };
    {
        const std::string path = DiscPath(s, "buttons\\backgrnd.gif");
        if (!f.LoadBackground(FindOnDisc(s, path)))
            missing.push_back(path);
    }
    load(f.imgExitApp, "buttons\\btn_exit.gif");
    load(f.imgHelp, "buttons\\btn_help.gif");
    load(f.imgOpenInstall, "buttons\\btn_open.gif");
    load(f.imgSave, "buttons\\btn_save.gif");
    load(f.imgHome, "buttons\\btn_home_over.gif");
    f.lblChapter->SetCaption("");
    f.BringOverlayToFront();

    s.AtHome = true;
    PrepareHoverImages(f, false);
}
