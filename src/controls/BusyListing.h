#pragma once

#include "disc/DirectoryListing.h"

#include <chrono>
#include <filesystem>
#include <string>

class DiscAccess;

// How long the window may wait on a listing before the pointer says it is busy.
inline constexpr std::chrono::milliseconds kBusyPointerAfter{200};

// Lists a folder as DiscAccess::List does (ListFolder when disc is null). The listing runs on a
// thread of its own while the window's thread waits for it and handles nothing else, so the
// procedures go on exactly as if it had listed the folder itself; when the wait lasts longer
// than kBusyPointerAfter (a big folder on a CD, a slow share), the pointer shows the desktop's
// busy shape until the window next waits for the user.
bool ListFolderShowingBusy(const std::filesystem::path& folder, const DiscAccess* disc,
                           FolderEntries& entries, std::string& error);
