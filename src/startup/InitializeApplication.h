#pragma once

class frmMainForm;
struct DiscPaths;

// Start-up: fixes AppFolder, loads the fixed pictures, reads and tests every setting of the
// disc's configuration into the program state (reporting each problem and going on), stacks
// the section buttons, fills the custom-entries list and the home view, and builds the hover
// pictures. Runs once, before the main window is first shown.
void InitializeApplication(frmMainForm& f, const DiscPaths& disc);
