#pragma once

#include <string>

// Segment functions on texts cut at a one-character delimiter ('\\' for paths, '.' for
// file names). A delimiter at the very first character does not cut. Positions and counts
// follow 1-based character positions; texts are byte strings, and the delimiter is always an
// ASCII character, so UTF-8 texts are cut correctly.
//
// GetPathPart(x, d, CountPathParts(x, d)) yields the last non-empty segment of x (the folder
// at the end of a path, the extension of a file name), or the empty text when x, without its
// trailing delimiters, is a single segment.

// Segment number `count` (from 1) of `text`. Empty when the delimiter does not occur, the text
// is empty, count is 0 or less, or count exceeds the number of segments. When a segment before
// the one asked for is empty or blank, the result runs from the start of the text up to the
// end of the current segment; when that happens for the last segment (as in "a..ppt"), the
// result is the empty text.
std::string GetPathPart(const std::string& text, char delimiter, int count);

// Number of segments once trailing delimiters are removed, with 0 in place of 1.
int CountPathParts(const std::string& text, char delimiter);
