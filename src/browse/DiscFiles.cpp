/*
 * Resolves names on the disc and loads pictures from it, through the access object that DiscOf
 * picks from the state.
 */
#include "browse/DiscFiles.h"

#include "controls/ImageControl.h"

#include <algorithm>

std::shared_ptr<const DiscAccess> DiscOf(const AppState& state) {
    return state.Disc ? state.Disc : FolderDiscAccess(state.AppFolder);
}

std::string DiscPath(const AppState& state, const std::string& windowsRelative) {
    std::string rel = windowsRelative;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return state.AppFolder + rel;
}

std::string FindOnDisc(const AppState& state, const std::string& path) {
    return DiscOf(state)->Find(path);
}

bool LoadDiscPicture(const AppState& state, ImageControl* control, const std::string& path) {
    // The local pointer keeps a fallback disc alive until LoadPicture, which gets only the raw
    // pointer, has returned.
    const auto disc = DiscOf(state);
    return control->LoadPicture(disc->Find(path), disc.get());
}
