#include "text/PathParts.h"

#include <cstddef>

namespace {

// Number of delimiters at index 1 or later within the first `length` bytes.
std::size_t CountCuts(const std::string& text, char delimiter, std::size_t length) {
    std::size_t cuts = 0;
    for (std::size_t i = 1; i < length; ++i) {
        if (text[i] == delimiter)
            ++cuts;
    }
    return cuts;
}

bool IsBlank(const std::string& s) {
    return s.find_first_not_of(' ') == std::string::npos;
}

} // namespace

int CountPathParts(const std::string& text, char delimiter) {
    if (text.empty() || text.find(delimiter) == std::string::npos)
        return 0;
    std::size_t length = text.size();
    while (length > 0 && text[length - 1] == delimiter)
        --length;
    const std::size_t cuts = CountCuts(text, delimiter, length);
    return cuts == 0 ? 0 : static_cast<int>(cuts + 1);
}

std::string GetPathPart(const std::string& text, char delimiter, int count) {
    if (text.empty() || count <= 0 || text.find(delimiter) == std::string::npos)
        return {};
    const std::size_t cuts = CountCuts(text, delimiter, text.size());
    const std::size_t segments = cuts == 0 ? 0 : cuts + 1;
    if (static_cast<std::size_t>(count) > segments)
        return {};

    // 0-based form of the 1-based walk: `prev` is the index of the delimiter that ends the
    // previous segment (index 0 stands for "before the first segment").
    std::size_t prev = 0;
    std::string part;
    for (int i = 0; i < count; ++i) {
        const std::size_t next = text.find(delimiter, prev + 1); // npos when none is left
        if (IsBlank(part)) {
            if (next == std::string::npos)
                return {}; // the segment before the last one is blank: no sound answer
            part = text.substr(0, next);
        } else if (next == std::string::npos) {
            part = text.substr(prev + 1);
        } else {
            part = text.substr(prev + 1, next - prev - 1);
        }
        prev = next;
    }
    return part;
}
