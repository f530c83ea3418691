#pragma once

#include <string>

class frmMainForm;
class frmSaveLoc;

// Checks the destination typed or picked in the destination dialog, offers to create a missing
// folder, and then copies the selected files there with the dialog's controls disabled. Reports
// each bad destination in a box and moves the focus back to txtPath where the user must correct
// the path. Returns whether the copy has run.
bool ValidateDestination(frmMainForm& f, frmSaveLoc& dialog, std::string path);

// The characters that folder names on the drives teachers copy to cannot contain, in the order
// they are tested (the native separator "/" is not among them).
inline constexpr const char kForbiddenFolderChars[] = "\\:*?\"<>|";
