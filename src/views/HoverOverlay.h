#pragma once

#include <cstdint>

class frmMainForm;
class ImageControl;

// Builds the table of hover pictures, one per hover code; the ninth section's entry only
// when its button is shown.
void PrepareHoverImages(frmMainForm& f, bool ninthShown);
// Moves the overlay onto the hovered button with that button's hover picture.
void ShowHoverOverlay(frmMainForm& f, int16_t code, ImageControl* button);
// Hides the overlay when the pointer reaches bare window area.
void HideHoverOverlay(frmMainForm& f);
