/*
 * Joins each sub-folder name to the folder's path and keeps the file names from the same read,
 * replacing whatever an earlier call had left.
 */
#include "controls/FolderLister.h"

#include "controls/BusyListing.h"

bool FolderLister::SetFolder(const std::filesystem::path& folder, const DiscAccess* disc) {
    folder_ = folder;
    paths_.clear();
    FolderEntries entries;
    const bool ok = ListFolderShowingBusy(folder, disc, entries, error_);
    files_ = std::move(entries.files);
    paths_.reserve(entries.folders.size());
    for (size_t i = 0; i < entries.folders.size(); ++i)
        paths_.push_back(folder / entries.folders[i]);
    return ok;
}
