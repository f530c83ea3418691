/*
 * Turns the current section's identifier into an array index and looks up its folder or
 * abbreviation with it.
 */
#include "browse/SectionFolders.h"

#include "browse/DiscFiles.h"

namespace {
// Index 0 ... 8 of an exact identifier "Oka_1" ... "Oka_9", or -1.
int SectionIndex(const std::string& id) {
    // Identifiers count from 1 and the arrays from 0: "Oka_9" gives 8, while "Oka_10" or "oka_1"
    // gives -1.
    for (int n = 1; n <= AppState::kSections; ++n)
        if (id == "Oka_" + std::to_string(n))
            return n - 1;
    return -1;
}
} // namespace

std::string GetSectionFolder(const AppState& s) {
    const int i = SectionIndex(s.CurrentSection);
    if (i < 0)
        return {};
    return FindOnDisc(s, DiscPath(s, s.SectionFolders[static_cast<size_t>(i)]));
}

std::string GetSectionAbbreviation(const AppState& s) {
    const int i = SectionIndex(s.CurrentSection);
    return i < 0 ? std::string() : s.SectionAbbreviations[static_cast<size_t>(i)];
}
