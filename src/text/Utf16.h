#pragma once

#include <cstdint>
#include <string>

// Writes one UTF-16 code unit as UTF-8 at `w`, on its own: one to three bytes (room for three
// is needed). A surrogate is not paired with its neighbour here; it becomes the three bytes of
// its own value, and callers that must not give such bytes refuse surrogates before. Returns
// the end of what was written.
inline char* PutUtf16Unit(char* w, std::uint16_t unit) {
    if (unit < 0x80) {
        *w++ = static_cast<char>(unit);
    } else if (unit < 0x800) {
        *w++ = static_cast<char>(0xC0 | unit >> 6);
        *w++ = static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        *w++ = static_cast<char>(0xE0 | unit >> 12);
        *w++ = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (unit & 0x3F));
    }
    return w;
}

// Appends one UTF-16 code unit to `out` as UTF-8, as PutUtf16Unit writes it.
inline void AppendUtf16Unit(std::string& out, std::uint16_t unit) {
    char bytes[3];
    out.append(bytes, static_cast<std::size_t>(PutUtf16Unit(bytes, unit) - bytes));
}
