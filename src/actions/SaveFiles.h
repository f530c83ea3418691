#pragma once

#include "config/AppState.h"
#include "system/Process.h" // HomeFolder: the default folder is taken relative to it

#include <string>

class frmMainForm;

// The Save action: proposes a destination and opens the destination dialog, which copies.
void SaveSelectedFiles(frmMainForm& f);

// DefaultFolder as a folder of this system, always below home: a drive ("C:\"), share
// ("\\server\share") or root prefix is dropped, and so are empty, "." and ".." levels; the
// other levels become folders below home, joined by "/". Only the configuration's marker for a
// missing setting ("NoValue") is kept as it stands, so that the destination checks refuse it.
std::string NativeDefaultFolder(const std::string& value, const std::string& home);

// The proposed destination for files listed from fileListFolder: DefaultFolder (given its final
// backslash in the state, once), the section's abbreviation, and the path of the chapter folder
// below the section folder when the list shows a folder of the disc; at the section folder
// itself it ends with "/". The parts from the disc keep only their plain folder names.
std::string ProposeDestination(AppState& s, const std::string& fileListFolder,
                               const std::string& home);
