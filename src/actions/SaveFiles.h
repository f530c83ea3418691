#pragma once

#include "config/AppState.h"

#include <string>

class frmMainForm;

// The Save action: proposes a destination and opens the destination dialog, which copies.
void SaveSelectedFiles(frmMainForm& f);

// DefaultFolder as a folder of this system. A value that starts with a drive letter, a colon
// and a backslash names a folder on the user's own disk: the rest lies below home. Backslashes
// become "/"; any other value is used as it stands.
std::string NativeDefaultFolder(const std::string& value, const std::string& home);

// The proposed destination for files listed from fileListFolder: DefaultFolder (given its final
// separator in the state, once), the section's abbreviation, and the path of the chapter folder
// below the section folder when the list shows a folder of the disc.
std::string ProposeDestination(AppState& s, const std::string& fileListFolder,
                               const std::string& home);

// The user's home folder.
std::string HomeFolder();
