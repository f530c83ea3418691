#include "system/CaseFold.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// FoldsTo answers exactly what comparing CaseFold's result would, for ASCII names (compared in
// place), for names that need Unicode folding, and for bytes that are not UTF-8.
TEST(CaseFoldTest, FoldsToAgreesWithComparingTheFoldedText) {
    const std::string texts[] = {"",
                                 "a",
                                 "BTN_Exit.GIF",
                                 "btn_exit.gif",
                                 "btn_exit.gi",
                                 "Lösung.TXT",
                                 "LÖSUNG.txt",
                                 "\xe2\x84\xaa",
                                 "K",
                                 "\xff\xfe"
                                 "ABC",
                                 "\xff\xfe"
                                 "abc"};
    for (const std::string& text : texts)
        for (const std::string& other : texts) {
            const std::string folded = CaseFold(other);
            EXPECT_EQ(FoldsTo(text, folded), CaseFold(text) == folded)
                << "'" << text << "' against '" << other << "'";
        }
    EXPECT_TRUE(FoldsTo("BTN_Exit.GIF", "btn_exit.gif"));
    EXPECT_FALSE(FoldsTo("BTN_Exit.GIF", "btn_exit.gi"));
    EXPECT_TRUE(FoldsTo("\xe2\x84\xaa", CaseFold("k"))); // the Kelvin sign folds to k
}

} // namespace
