#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Joins the disc's folder with a Windows-style path relative to it, as the .ini names things on
// the disc ("buttons\btn_exit.gif", "Manual\Chapter 1"): both '\' and '/' separate components,
// empty components are skipped, "." and ".." are taken literally. Discs come from
// case-insensitive file systems: a component whose exact name is missing is looked up without
// regard to letter case (an exact match always wins). When nothing matches, the rest is joined
// as written, so that opening the result fails in the normal way. A trailing separator is kept.
std::filesystem::path ResolveDiscPath(const std::filesystem::path& appFolder,
                                      std::string_view relative);

// The name of the entry in `folder` that equals `name` without regard to letter case: `name`
// itself when that entry exists, otherwise the first such entry in byte order; nullopt when
// there is none or the folder cannot be read.
std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& folder,
                                                 const std::string& name);

// The components of a Windows-style relative path as ResolveDiscPath takes them: split at '\\'
// and '/', empty components skipped.
std::vector<std::string> SplitDiscPath(std::string_view relative);
