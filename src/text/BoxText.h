#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// How many rows of the box one line of text (UTF-8, no '\n') takes once the box has wrapped it.
using RowCount = std::function<std::size_t(std::string_view line)>;

// A message box's text (UTF-8, lines separated by '\n') shortened to fit `maxRows` rows of a
// screen, for a text whose wrapped lines would take more:
// - a line that takes more than half the rows (a long path) keeps its start and its end with
//   "…" between them, as many characters as half the rows hold;
// - when the lines still take more than maxRows, the first ones that fit are kept and a last
//   line "… and N more" tells how many lines were left out.
// A text that fits comes back unchanged.
std::string FitTextToBox(std::string_view text, std::size_t maxRows, const RowCount& rows);
