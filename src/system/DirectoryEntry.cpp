/*
 * Asks the system with stat whether a path exists, with one test that first rules out hidden names
 * and one that does not.
 */
#include "system/DirectoryEntry.h"

#include "system/ReadFolder.h"

#include <string>
#include <sys/stat.h>

bool DirectoryEntryExists(const std::filesystem::path& path) {
    const std::string& text = path.native();
    if (text.empty())
        return false;
    // The entry's own name: the last component, trailing separators aside.
    std::size_t end = text.find_last_not_of('/');
    if (end != std::string::npos) {
        // For "/a/.b/" end is 4, slash 2 and begin 3, so the name is ".b". A path of separators
        // only has no name and goes straight to stat.
        const std::size_t slash = text.rfind('/', end);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        const std::string_view name(text.data() + begin, end + 1 - begin);
        if (IsHiddenName(name) && name != "." && name != "..")
            return false;
    }
    struct stat st {};
    return stat(text.c_str(), &st) == 0;
}

bool UserEntryExists(const std::filesystem::path& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}
