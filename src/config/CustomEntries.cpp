/*
 * Reads the numbered ITEM sections in two passes over one reader: the first finds how many there
 * are, the second fills the entries.
 */
#include "config/CustomEntries.h"

#include "config/ConfigReports.h"
#include "config/IniReaders.h"
#include "ini/IniFile.h"
#include "system/MessageBoxService.h"

#include <string>

namespace {

std::string ItemSection(int n) {
    return "ITEM_" + std::to_string(n);
}

} // namespace

std::vector<CustomEntry> ReadCustomEntries(IniReader& reader, const std::filesystem::path& iniPath,
                                           MessageBoxService& boxes) {
    int count = 0;
    // Counting stops at the first gap: with ITEM_1, ITEM_2 and ITEM_4 the count is 2.
    for (int n = 1;; ++n) {
        if (ReadIniString(reader, iniPath, ItemSection(n), "name", "error") == "error")
            break;
        // Tested only after the name was found, so exactly kMaxCustomEntries entries bring no
        // report.
        if (n > kMaxCustomEntries) {
            boxes.Show(MakeTooManyCustomEntriesReport(kMaxCustomEntries));
            break;
        }
        count = n;
    }
    // One entry is made even when there is no ITEM_1; it then holds "Error", "Error" and "open".
    if (count < 1)
        count = 1;

    std::vector<CustomEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k) {
        const std::string section = ItemSection(k);
        CustomEntry entry;
        entry.name = ReadIniString(reader, iniPath, section, "name", "Error");
        entry.file = ReadIniString(reader, iniPath, section, "file", "Error");
        entry.button = ReadIniString(reader, iniPath, section, "button", "open");
        entries.push_back(std::move(entry));
    }
    return entries;
}
