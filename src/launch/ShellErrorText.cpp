/*
 * Maps a failure code to a fixed English sentence by searching one small constant table from top
 * to bottom.
 */
#include "launch/ShellErrorText.h"

#include <iterator>

namespace {

// The text points to a string literal, so entries own nothing and need no cleanup.
struct CodeText {
    int32_t code;
    const char* text;
};

// Looked up in this order; the first equal code wins.
constexpr CodeText kTexts[] = {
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

} // namespace

std::string ShellErrorText(int32_t code) {
    for (const CodeText& entry : kTexts) {
        if (entry.code == code)
            return entry.text;
    }
    // Codes without an entry, such as 0 or 33, end here with an empty string, which callers can
    // test for.
    return {};
}
