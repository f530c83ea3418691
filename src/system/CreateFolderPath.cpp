#include "system/CreateFolderPath.h"

#include "system/DirectoryEntry.h"

#include <sys/stat.h>

int CreateFolderPath(std::string& path) {
    if (path.empty() || path.back() != '/')
        path.push_back('/');
    int result = 0;
    // Levels end at each "/" from the second character on, so the root itself is never a level.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (level.empty() || level.back() == '/')
            continue; // "//" in the path names no new level
        // A level that cannot be tested counts as missing; the creation then decides.
        if (UserEntryExists(level))
            continue;
        if (mkdir(level.c_str(), 0777) != 0)
            return 0;
        result = 1;
    }
    return result;
}
