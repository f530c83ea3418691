#pragma once

#include "config/AppState.h"

#include <filesystem>
#include <vector>

class IniReader;
class MessageBoxService;

// The most custom entries a list holds (the count is a 16-bit number, and the list's rows are
// indexed by one).
inline constexpr int kMaxCustomEntries = 32766;

// Counts the custom entries (sections ITEM_1, ITEM_2, ... up to the first whose `name` is
// missing or literally "error"; at least one) and reads them in order. More than
// kMaxCustomEntries are reported once and cut to that many.
std::vector<CustomEntry> ReadCustomEntries(IniReader& reader, const std::filesystem::path& iniPath,
                                           MessageBoxService& boxes);
