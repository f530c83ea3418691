#pragma once

#include <cstdint>

class frmMainForm;

// A click on the hover overlay: restores the buttons' normal pictures, returns the
// Open/Install button to Open outside the home view, and acts on the hovered button.
void DispatchButtonClick(frmMainForm& f);
// A press of the picture button of that hover code from the keyboard or by assistive
// technology: the overlay's click, acting on that button. The overlay stays where the pointer
// put it, and HoverCode comes back to the button it covers, so that the next click acts on the
// button under the pointer.
void PressButton(frmMainForm& f, int16_t code);
