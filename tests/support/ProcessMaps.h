#pragma once

#include <fstream>
#include <string>

// Whether a file whose path contains part is mapped into this process (a shared library, a
// plugin), as /proc/self/maps lists them.
inline bool MapsPathContaining(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}
