#pragma once

#include <cstdint>
#include <string>

// The sentence for a failure code of ShellOpen; the empty text for success (above 32) and for
// every code that has no sentence of its own.
std::string ShellErrorText(int32_t code);
