/*
 * Turns bytes of unknown origin into text fit to show. One strict check of UTF-8 sequences
 * underlies everything here: the decoder reads code points from what it accepts, the replacement
 * of bad bytes relies on it, and the one-line form works on text already repaired that way.
 */
#include "system/DisplayText.h"

namespace {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 when none starts there.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80)
        return 1;
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        if (c == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text is refused before
    // its missing bytes are read.
    if (i + n > s.size() || b(i + 1) < lo || b(i + 1) > hi)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF)
            return 0;
    return n;
}

} // namespace

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

Utf8Sequence Utf8SequenceAt(std::string_view s, size_t i) {
    const size_t n = SequenceLength(s, i);
    if (n == 0)
        return {};
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
    // The lead byte gives its low bits and each further byte six more: E2 82 AC gives 2, then
    // 0x82, then 0x20AC.
    char32_t code = n == 1 ? b(0) : n == 2 ? b(0) & 0x1F : n == 3 ? b(0) & 0x0F : b(0) & 0x07;
    for (size_t k = 1; k < n; ++k)
        code = (code << 6) | (b(k) & 0x3F);
    return {n, code};
}

std::string PlainText(std::string_view bytes, size_t maxCharacters) {
    // After this step a valid sequence starts at every position the loop reaches, so seq.length is
    // not 0 and the loop advances.
    const std::string valid = DisplayText(bytes);
    std::string out;
    size_t characters = 0;
    bool blank = false;
    for (size_t i = 0; i < valid.size();) {
        const Utf8Sequence seq = Utf8SequenceAt(valid, i);
        const bool control = IsControlCharacter(seq.code) || seq.code == ' ';
        if (control) {
            // A blank is only noted here and written before the next visible character, so blanks
            // at either end vanish.
            blank = !out.empty();
        } else {
            // The pending blank counts towards the limit: "a b" with a limit of 2 gives "a...".
            // The dots come on top of the limit.
            if (characters + (blank ? 1 : 0) >= maxCharacters) {
                out += "...";
                return out;
            }
            if (blank) {
                out += ' ';
                ++characters;
                blank = false;
            }
            out.append(valid, i, seq.length);
            ++characters;
        }
        i += seq.length;
    }
    return out;
}

std::string DisplayText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = SequenceLength(bytes, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so the next one is judged afresh: a text ending in E2 82
            // yields two replacement characters.
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}
