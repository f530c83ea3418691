#pragma once

#include "config/AppState.h"

#include <string>

class frmMainForm;

// Opens a web address (or any target the shell can open); reports a failure.
void OpenLink(frmMainForm& f, const std::string& target);
// Opens the help file; reports nothing.
void ShowHelp(frmMainForm& f);
