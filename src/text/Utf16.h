#pragma once

#include <cstdint>
#include <string>

// Appends one UTF-16 code unit to `out` as UTF-8, on its own: one to three bytes. A surrogate is
// not paired with its neighbour here; it becomes the three bytes of its own value, and callers
// that must not give such bytes refuse surrogates before.
inline void AppendUtf16Unit(std::string& out, std::uint16_t unit) {
    if (unit < 0x80) {
        out += static_cast<char>(unit);
    } else if (unit < 0x800) {
        out += static_cast<char>(0xC0 | unit >> 6);
        out += static_cast<char>(0x80 | (unit & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | unit >> 12);
        out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (unit & 0x3F));
    }
}
