#include "browse/DiscFiles.h"

#include "controls/ImageControl.h"
#include "platform/DiscPath.h"

#include <algorithm>

std::string DiscPath(const AppState& state, const std::string& windowsRelative) {
    std::string rel = windowsRelative;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    return state.AppFolder + rel;
}

std::string FindOnDisc(const AppState& state, const std::string& path) {
    const std::string& root = state.AppFolder;
    if (root.empty() || path.compare(0, root.size(), root) != 0)
        return path;
    return ResolveDiscPath(root, std::string_view(path).substr(root.size())).string();
}

bool LoadDiscPicture(const AppState& state, ImageControl* control, const std::string& path) {
    const bool ok = control->LoadPicture(FindOnDisc(state, path));
    return ok;
}
