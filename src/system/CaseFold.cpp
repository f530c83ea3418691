/*
 * Lowers ASCII letters byte by byte, and turns to GLib's Unicode folding only for valid UTF-8 that
 * holds other characters. The comparison expects its second argument to be folded already.
 */
#include "system/CaseFold.h"

#include <glib.h>

namespace {

bool IsValidUtf8(std::string_view text) {
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string CaseFold(std::string_view text) {
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else
            c = AsciiLower(c);
    }
    if (ascii || !IsValidUtf8(out))
        return out;
    gchar* folded = g_utf8_casefold(out.data(), static_cast<gssize>(out.size()));
    if (!folded)
        return out;
    std::string result(folded);
    g_free(folded);
    return result;
}

bool FoldsTo(std::string_view text, std::string_view folded) {
    // Text of ASCII characters only folds by lowering its letters: compared in place.
    bool same = text.size() == folded.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return CaseFold(text) == folded;
        // When the sizes differ, `same` starts false and folded[i] is not read, which keeps the
        // index in range. The loop still runs on, because a later non-ASCII byte can change the
        // answer: "ß" folds to "ss".
        same = same && AsciiLower(text[i]) == folded[i];
    }
    return same;
}
