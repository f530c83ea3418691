#pragma once

#include <string>

// A file name in capital letters, as text for the user: bytes that are not UTF-8 become
// replacement characters, and every letter is turned to its capital.
std::string CapitalLetters(const std::string& name);
