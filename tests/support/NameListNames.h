#pragma once

#include "disc/DirectoryListing.h"

#include <string>
#include <vector>

// The names of a listing, in its order, for comparing listings in tests.
inline std::vector<std::string> Names(const NameList& list) {
    std::vector<std::string> names;
    for (size_t i = 0; i < list.size(); ++i)
        names.emplace_back(list[i]);
    return names;
}
