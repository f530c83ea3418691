#pragma once

class frmMainForm;

// A click on the hover overlay: restores the buttons' normal pictures, returns the
// Open/Install button to Open outside the home view, and acts on the hovered button.
void DispatchButtonClick(frmMainForm& f);
