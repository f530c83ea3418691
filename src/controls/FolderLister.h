#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The hidden folder list: pointed at a folder, it gives that folder's immediate sub-folders
// (hidden ones left out) as absolute paths, ordered by name.
class FolderLister {
public:
    // Lists the sub-folders of folder. Returns false, with no sub-folders, when the folder
    // cannot be read; Error() then says why.
    bool SetFolder(const std::filesystem::path& folder);
    const std::filesystem::path& Folder() const { return folder_; }
    int Count() const { return static_cast<int>(paths_.size()); }
    const std::filesystem::path& Path(int i) const { return paths_[static_cast<size_t>(i)]; }
    const std::string& Error() const { return error_; }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> paths_;
    std::string error_;
};
