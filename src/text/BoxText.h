#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A message box's text (UTF-8, lines separated by '\n') cut to fit a screen:
// - a line longer than `maxLineChars` characters keeps its start and its end with "…" between
//   them (the end of a path names the file);
// - a line counts as one screen line for every `wrapChars` characters it has (the box wraps
//   long lines); when the lines take more than `maxLines`, the first ones that fit are kept and
//   a last line "… and N more" tells how many lines were left out.
// A text that fits comes back unchanged.
std::string FitTextToBox(std::string_view text, std::size_t maxLines, std::size_t maxLineChars,
                         std::size_t wrapChars);
