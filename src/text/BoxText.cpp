#include "text/BoxText.h"

#include <algorithm>
#include <vector>

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t CharCount(std::string_view s) {
    return static_cast<std::size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte offset of character number `chars` (counted from 0) of `s`.
std::size_t OffsetOfChar(std::string_view s, std::size_t chars) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!IsContinuation(s[i]) && seen++ == chars)
            return i;
    }
    return s.size();
}

std::string CutInTheMiddle(std::string_view line, std::size_t maxChars) {
    const std::size_t chars = CharCount(line);
    if (chars <= maxChars || maxChars < 3)
        return std::string(line);
    const std::size_t keep = maxChars - 1; // one for "…"
    const std::size_t head = keep / 2;
    const std::size_t tail = keep - head;
    return std::string(line.substr(0, OffsetOfChar(line, head))) + "…" +
           std::string(line.substr(OffsetOfChar(line, chars - tail)));
}

} // namespace

std::string FitTextToBox(std::string_view text, std::size_t maxLines, std::size_t maxLineChars,
                         std::size_t wrapChars) {
    maxLines = std::max<std::size_t>(maxLines, 2);
    maxLineChars = std::max<std::size_t>(maxLineChars, 8);
    wrapChars = std::max<std::size_t>(wrapChars, 1);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t end = text.find('\n', pos);
        lines.push_back(CutInTheMiddle(text.substr(pos, end - pos), maxLineChars));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    const auto screenLines = [&](const std::string& line) {
        return std::max<std::size_t>(1, (CharCount(line) + wrapChars - 1) / wrapChars);
    };
    std::size_t used = 0;
    std::size_t kept = 0;
    for (; kept < lines.size(); ++kept) {
        if (used + screenLines(lines[kept]) > maxLines)
            break;
        used += screenLines(lines[kept]);
    }
    if (kept < lines.size()) {
        // Room for the closing line: drop kept lines until it fits.
        while (kept > 0 && used + 1 > maxLines)
            used -= screenLines(lines[--kept]);
        const std::size_t left = lines.size() - kept;
        lines.resize(kept);
        lines.push_back("… and " + std::to_string(left) + " more");
    }
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += '\n';
        out += lines[i];
    }
    return out;
}
