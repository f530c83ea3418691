#pragma once

#include <string>
#include <string_view>

// The form in which names are compared without regard to letter case: ASCII letters lowered,
// and a valid UTF-8 text with other characters case-folded as Unicode defines it. Bytes that
// are not valid UTF-8 (file names are bytes) are kept as they are, ASCII letters aside.
std::string CaseFold(std::string_view text);

// Whether CaseFold(text) == folded, without making the folded copy for ASCII text.
bool FoldsTo(std::string_view text, std::string_view folded);
