#include "startup/StartupPictures.h"

#include "browse/DiscFiles.h"

#include <QString>

std::vector<std::string> SectionPicturePaths(const AppState& s,
                                             const StartupConfiguration& config) {
    std::vector<std::string> paths;
    for (const PlacedSectionButton& placed : config.placedButtons)
        paths.push_back(
            DiscPath(s, "buttons\\" + s.SectionImages[static_cast<size_t>(placed.index)]));
    return paths;
}

std::vector<std::string> ReachableHoverPictures(const AppState& s,
                                                const StartupConfiguration& config) {
    std::vector<std::string> reachable;
    for (const PlacedSectionButton& placed : config.placedButtons)
        reachable.push_back(s.HoverImages[static_cast<size_t>(placed.index)]);
    reachable.push_back(s.HoverImages[kHoverExit]);
    if (s.ShowHelpButton)
        reachable.push_back(s.HoverImages[kHoverHelp]);
    reachable.push_back(s.HoverImages[kHoverOpenInstall]);
    reachable.push_back(DiscPath(s, kInstallOverPicture));
    reachable.push_back(s.HoverImages[kHoverSave]);
    reachable.push_back(s.HoverImages[kHoverHome]);
    return reachable;
}

MessageBoxRequest MakeMissingPicturesWarning(const std::vector<std::string>& missing) {
    std::string text = missing.size() == 1 ? "This picture of the disc could not be loaded:"
                                           : "These pictures of the disc could not be loaded:";
    text += "\r\n";
    for (const std::string& p : missing)
        text +=
            "\r\n" + QString::fromUtf8(p.data(), static_cast<qsizetype>(p.size())).toStdString();
    return {"Warning", text, MsgIcon::Exclamation, MsgButtons::Ok};
}
