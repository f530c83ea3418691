#pragma once

#include <string>

class frmMainForm;

// The message for a section whose folder holds neither chapters nor files.
std::string EmptySectionText(const std::string& heading);
// The section view of a folder-backed section ("Oka_1" ... "Oka_9").
void ShowSection(frmMainForm& f, const std::string& id);
// The custom-entries view of the ninth section.
void ShowCustomSection(frmMainForm& f, const std::string& id);
// Back to the home view.
void ShowHome(frmMainForm& f);
