/*
 * Maps a Windows-style relative path onto the real names below a folder. The path is split into
 * components, and each is looked up in the folder resolved so far, first by its exact name and
 * then by comparing folded names. The first component not found ends the lookups.
 */
#include "system/DiscPath.h"

#include "system/CaseFold.h"
#include "system/ReadFolder.h"

#include <sys/stat.h>
#include <vector>

namespace {

// lstat does not follow links, so a dangling symbolic link still counts as an entry.
bool EntryExists(const std::filesystem::path& p) {
    struct stat st {};
    return lstat(p.c_str(), &st) == 0;
}

} // namespace

std::vector<std::string> SplitDiscPath(std::string_view relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = relative.size();
        if (end > start)
            parts.emplace_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                 const std::string& name) {
    // Asking for the exact name first spares reading the folder's listing.
    if (EntryExists(folder / name))
        return name;
    const std::string wanted = CaseFold(name);
    std::optional<std::string> best;
    // A folder that cannot be read holds no name that can be found.
    ForEachFolderName(folder, [&](const FolderName& e) {
        const std::string_view entryName = e.name;
        // Keeping the smallest name makes the result independent of the listing's order: of
        // "README" and "Readme", "README" wins.
        if (FoldsTo(entryName, wanted) && (!best || entryName < *best))
            best = std::string(entryName);
        return true;
    });
    return best;
}

std::filesystem::path ResolveDiscPath(const std::filesystem::path& appFolder,
                                      std::string_view relative) {
    const std::vector<std::string> parts = SplitDiscPath(relative);
    std::filesystem::path result = appFolder;
    bool searching = true;
    for (const std::string& part : parts) {
        if (searching && part != "." && part != "..") {
            if (const auto found = FindEntryIgnoringCase(result, part)) {
                result /= *found;
                continue;
            }
            searching = false; // nothing below a missing folder can be found either
        }
        result /= part;
    }
    // Having a part implies that `relative` is not empty, so back() is valid. Appending an empty
    // component adds only the separator.
    if (!parts.empty() && (relative.back() == '\\' || relative.back() == '/'))
        result /= "";
    return result;
}
