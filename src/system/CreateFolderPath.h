#pragma once

#include <string>

// Creates every missing folder along path, level by level from just past the root "/". path
// gains a final "/" when it has none (the caller sees it). Returns non-zero when the last level
// it had to create was created, and 0 when no level had to be created or a creation failed; the
// folders created before a failure stay. New folders get the default permissions (0777 less the
// umask).
int CreateFolderPath(std::string& path);
