#pragma once

#include <string>

class frmMainForm;

// The publisher's web address, shown by lblWeblink and opened by it and by the logo.
inline constexpr const char* kPublisherWebAddress = "www.quorvane.com";

// Opens a web address (or any target the shell can open); reports a failure.
void OpenLink(frmMainForm& f, const std::string& target);
// Opens the help file; reports nothing.
void ShowHelp(frmMainForm& f);
