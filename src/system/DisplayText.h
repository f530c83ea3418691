#pragma once

#include <string>
#include <string_view>

// A file name or path (exact bytes) as text for the user: valid UTF-8 stays as it is, every byte
// that starts no valid UTF-8 sequence becomes U+FFFD.
std::string DisplayText(std::string_view bytes);

// Whether a character drives a terminal or changes the order in which the text around it is
// shown: the C0 and C1 control characters (U+0000-U+001F, U+007F-U+009F) and the bidirectional
// embeddings, overrides and isolates (U+202A-U+202E, U+2066-U+2069).
bool IsControlCharacter(char32_t c);

// The valid UTF-8 sequence at s[i]: its length and code point; length 0 when none starts there.
struct Utf8Sequence {
    size_t length = 0;
    char32_t code = 0;
};
Utf8Sequence Utf8SequenceAt(std::string_view s, size_t i);

// A text from another program as one line for a message box: DisplayText's characters, each run
// of blanks and control characters (line breaks included) as one blank, the ends trimmed, and
// cut after maxCharacters characters with "..." when longer.
std::string PlainText(std::string_view bytes, size_t maxCharacters);
