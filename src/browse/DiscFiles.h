#pragma once

#include "config/AppState.h"

#include <memory>
#include <string>

class ImageControl;

// The disc the state reads: its Disc, or the folder AppFolder when none is set.
std::shared_ptr<const DiscAccess> DiscOf(const AppState& state);

// The native path of a Windows-style relative path on the disc: AppFolder followed by the
// path with its backslashes turned into '/'.
std::string DiscPath(const AppState& state, const std::string& windowsRelative);

// The file that a path built by DiscPath names on the disc: where the exact name is missing,
// its components below AppFolder are found without regard to letter case.
std::string FindOnDisc(const AppState& state, const std::string& path);

// Loads a picture file of the disc into an image control; false when it cannot be loaded
// (the control is then empty).
bool LoadDiscPicture(const AppState& state, ImageControl* control, const std::string& path);
