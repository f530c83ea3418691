#pragma once

#include "config/AppState.h"

#include <cstdint>
#include <string>
#include <vector>

class frmMainForm;
class ImageControl;

// The table of hover pictures, one full path per hover code; the ninth section's entry only
// when its button is shown (empty otherwise).
std::vector<std::string> HoverImagePaths(const AppState& s, bool ninthShown);
// Builds the table of hover pictures into the state.
void PrepareHoverImages(frmMainForm& f, bool ninthShown);
// Moves the overlay onto the hovered button with that button's hover picture.
void ShowHoverOverlay(frmMainForm& f, int16_t code, ImageControl* button);
// Hides the overlay when the pointer reaches bare window area.
void HideHoverOverlay(frmMainForm& f);
