/*
 * Turns backslash-separated relative paths into paths under AppFolder and loads pictures from full
 * paths into image controls.
 */
#include "ui/DiscFiles.h"

#include "ui/ImageControl.h"

#include <algorithm>

std::string DiscPath(const AppState& state, const std::string& windowsRelative) {
    std::string rel = windowsRelative;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    // No separator is added here, so AppFolder has to end with '/'.
    return state.AppFolder + rel;
}

std::string FindOnDisc(const AppState& state, const std::string& path) {
    (void)state;
    return path;
}

bool LoadDiscPicture(const AppState& state, ImageControl* control, const std::string& path) {
    const bool ok = control->LoadPicture(FindOnDisc(state, path));
    return ok;
}
