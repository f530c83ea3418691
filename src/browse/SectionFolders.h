#pragma once

#include "config/AppState.h"

#include <string>

// The folder of the section named by CurrentSection ("Oka_1" ... "Oka_9"): AppFolder followed by
// the section's configured folder. Empty for any other identifier.
std::string GetSectionFolder(const AppState& s);
// The abbreviation of the current section, the sub-folder name for its copies; empty for any
// other identifier.
std::string GetSectionAbbreviation(const AppState& s);
