#pragma once

#include <filesystem>

// Whether a directory entry exists at `path`, as a search for it would see it: a file or a
// folder (a path ending with "/" names a folder). Hidden entries are not seen: an entry whose
// own name starts with "." counts as missing ("." and ".." themselves name folders and are
// seen). Symbolic links are followed; a dangling one is missing.
bool DirectoryEntryExists(const std::filesystem::path& path);

// Whether anything exists at `path` in the user's own folders, where a folder whose name starts
// with "." is as much a folder as any other: the test for a destination of the copy. A path
// ending with "/" names a folder; symbolic links are followed; a dangling one is missing.
bool UserEntryExists(const std::filesystem::path& path);
