#include "controls/FolderLister.h"

#include "platform/DirectoryListing.h"

bool FolderLister::SetFolder(const std::filesystem::path& folder) {
    folder_ = folder;
    paths_.clear();
    std::vector<std::string> names;
    if (!ListFolder(folder, EntryKind::Folders, names, error_))
        return false;
    paths_.reserve(names.size());
    for (const auto& n : names)
        paths_.push_back(folder / n);
    return true;
}
