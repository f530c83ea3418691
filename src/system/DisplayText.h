#pragma once

#include <string>
#include <string_view>

// A file name or path (exact bytes) as text for the user: valid UTF-8 stays as it is, every byte
// that starts no valid UTF-8 sequence becomes U+FFFD.
std::string DisplayText(std::string_view bytes);
