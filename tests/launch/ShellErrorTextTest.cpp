/*
 * Checks the table from launch failure codes to messages: listed codes give their exact sentence,
 * others an empty string.
 */
#include "launch/ShellErrorText.h"

#include <gtest/gtest.h>

namespace {

// The texts are compared character for character, so spelling and the one closing full stop are
// part of what is expected.
TEST(ShellErrorText, EachFailureCodeHasItsSentence) {
    const struct {
        int32_t code;
        const char* text;
    } table[] = {
        {11, "The specified executable file was somehow invalid"},
        {5, "Access was denied"},
        {27, "The filename association is either incomplete or invalid"},
        {30, "The DDE action could not run because other DDE actions are in process"},
        {29, "The DDE transaction failed"},
        {28, "The DDE transaction was not completed because the request timed out"},
        {32, "A required DLL could not be found"},
        {2, "The file could not be found"},
        {31, "There is no program associated with the specified type of file"},
        {8, "Windows has insufficient memory to perform the operation."},
        {3, "The path could not be found"},
        {26, "A sharing violation occured"},
    };
    for (const auto& row : table)
        EXPECT_EQ(ShellErrorText(row.code), row.text) << row.code;
}

// Covers gaps between listed codes, 33 just above the highest listed one, negative values and both
// ends of int32_t, where a lookup by index would go out of range.
TEST(ShellErrorText, SuccessAndUnlistedCodesHaveNone) {
    const int32_t codes[] = {0,  1,  4,  6,  7,    9,  10,        12,       13,
                             20, 25, 33, 42, 1000, -1, INT32_MIN, INT32_MAX};
    for (int32_t code : codes)
        EXPECT_EQ(ShellErrorText(code), "") << code;
}

} // namespace
