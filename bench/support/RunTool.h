#pragma once

#include <string>
#include <vector>

// Runs a program found on the PATH with its arguments (no shell), its output thrown away.
// Returns an empty text when it ran and ended with status 0, else what went wrong.
std::string RunTool(const std::vector<std::string>& argv);
