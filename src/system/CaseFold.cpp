/*
 * Folds in two stages: ASCII letters byte by byte, then the whole text through GLib if it holds
 * other characters.
 */
#include "system/CaseFold.h"

#include <glib.h>

namespace {

bool IsValidUtf8(std::string_view text) {
    return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

} // namespace

std::string CaseFold(std::string_view text) {
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    // g_utf8_casefold needs valid UTF-8, so other text leaves here with just its ASCII letters
    // lowered.
    if (ascii || !IsValidUtf8(out))
        return out;
    gchar* folded = g_utf8_casefold(out.data(), static_cast<gssize>(out.size()));
    if (!folded)
        return out;
    std::string result(folded);
    g_free(folded);
    return result;
}
