#pragma once

#include <string>

class frmMainForm;

// The text that tells that a folder of the disc cannot be read.
std::string UnreadableFolderText(const std::string& folder, const std::string& reason);

// Tells the user that a folder of the disc cannot be read (a disc taken out, a wrong folder
// in the disc's settings); the view then goes on with an empty list.
void WarnUnreadableFolder(frmMainForm& f, const std::string& folder, const std::string& reason);
