#pragma once

#include <optional>
#include <string>
#include <vector>

class frmMainForm;
struct DiscPaths;

// The first step of start-up, which needs no control: fixes AppFolder and the disc access and
// loads the background picture. False when the background cannot be loaded.
bool InitializeBackground(frmMainForm& f, const DiscPaths& disc);

// Start-up: fixes AppFolder, loads the fixed pictures, reads and tests every setting of the
// disc's configuration into the program state (reporting each problem and going on), stacks
// the section buttons, fills the custom-entries list and the home view, and builds the hover
// pictures. Runs once, before the main window is first shown. backgroundLoaded is the result of
// InitializeBackground when start-up has already run it on this window; it is run here when not.
// Only what the first frame shows is read: the pictures of hidden controls are loaded when they
// are first shown, and the warning names the pictures the user can reach later when the disc
// does not hold them (PicturesNotOnDisc). Returns the pictures the window shows next
// (PicturesShownNext), to be read ahead once the first frame is there.
std::vector<std::string> InitializeApplication(frmMainForm& f, const DiscPaths& disc,
                                               std::optional<bool> backgroundLoaded = std::nullopt);
