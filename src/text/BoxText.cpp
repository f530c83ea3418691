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

// The line with only `keep` of its characters: its start and its end, "…" between them.
std::string KeepStartAndEnd(std::string_view line, std::size_t chars, std::size_t keep) {
    const std::size_t head = keep / 2;
    const std::size_t tail = keep - head;
    return std::string(line.substr(0, OffsetOfChar(line, head))) + "…" +
           std::string(line.substr(OffsetOfChar(line, chars - tail)));
}

// The line cut in the middle to the most characters that take at most maxRows rows.
std::string CutToRows(std::string_view line, std::size_t maxRows, const RowCount& rows) {
    const std::size_t chars = CharCount(line);
    std::size_t low = 0; // always fits: "…" alone takes one row
    std::size_t high = chars;
    while (low < high) {
        const std::size_t mid = low + (high - low + 1) / 2;
        if (rows(KeepStartAndEnd(line, chars, mid)) <= maxRows)
            low = mid;
        else
            high = mid - 1;
    }
    return KeepStartAndEnd(line, chars, low);
}

} // namespace

std::string FitTextToBox(std::string_view text, std::size_t maxRows, const RowCount& rows) {
    maxRows = std::max<std::size_t>(maxRows, 2);
    const auto rowsOf = [&](std::string_view line) { return std::max<std::size_t>(1, rows(line)); };
    std::vector<std::string_view> whole;
    for (std::size_t pos = 0;;) {
        const std::size_t end = text.find('\n', pos);
        whole.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
        if (end == std::string_view::npos)
            break;
        pos = end + 1;
    }
    // Rows are counted only as far as they are needed: a long list is not laid out to its end.
    std::size_t total = 0;
    std::size_t counted = 0;
    std::vector<std::size_t> rowCounts;
    for (; counted < whole.size() && total <= maxRows; ++counted) {
        rowCounts.push_back(rowsOf(whole[counted]));
        total += rowCounts.back();
    }
    if (total <= maxRows)
        return std::string(text);

    const std::size_t half = std::max<std::size_t>(1, maxRows / 2);
    std::vector<std::string> lines;
    std::vector<std::size_t> lineRows;
    std::size_t used = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        std::string line(whole[i]);
        std::size_t r = i < counted ? rowCounts[i] : rowsOf(line);
        if (r > half) {
            line = CutToRows(line, half, rowsOf);
            r = rowsOf(line);
        }
        if (used + r > maxRows)
            break;
        used += r;
        lines.push_back(std::move(line));
        lineRows.push_back(r);
    }
    if (lines.size() < whole.size()) {
        // Room for the closing line: drop kept lines until it fits.
        while (!lines.empty() && used + 1 > maxRows) {
            used -= lineRows.back();
            lines.pop_back();
            lineRows.pop_back();
        }
        const std::size_t left = whole.size() - lines.size();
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
