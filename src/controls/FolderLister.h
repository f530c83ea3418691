#pragma once

#include "disc/DirectoryListing.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class DiscAccess;

// The hidden folder list: pointed at a folder, it gives that folder's immediate sub-folders
// (hidden ones left out) as absolute paths, ordered by name. The files found in the same read
// are kept for the file list, so that a folder is read once.
class FolderLister {
public:
    // Lists folder; with disc given, from that disc (symbolic links that lead off it are left
    // out). Returns false, with nothing listed, when the folder cannot be read; Error() then
    // says why.
    bool SetFolder(const std::filesystem::path& folder, const DiscAccess* disc);
    const std::filesystem::path& Folder() const { return folder_; }
    int Count() const { return static_cast<int>(paths_.size()); }
    const std::filesystem::path& Path(int i) const { return paths_[static_cast<size_t>(i)]; }
    const std::string& Error() const { return error_; }
    // The files of the folder, in name order.
    const NameList& Files() const { return files_; }
    // Hands over the files of the folder, in name order; afterwards none are kept.
    NameList TakeFiles() { return std::exchange(files_, NameList()); }

private:
    std::filesystem::path folder_;
    std::vector<std::filesystem::path> paths_;
    NameList files_;
    std::string error_;
};
