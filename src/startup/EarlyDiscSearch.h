#pragma once

#include "disc/DiscLocation.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>

// Looks for the disc of the command line's disc argument on a thread of its own while the
// toolkit starts: opening and indexing a disc image takes about as long, and neither needs the
// other.
class EarlyDiscSearch {
public:
    // Starts LocateDisc(executable, argument) when both are known.
    EarlyDiscSearch(const std::optional<std::filesystem::path>& executable,
                    const std::optional<std::filesystem::path>& argument);
    ~EarlyDiscSearch();
    EarlyDiscSearch(const EarlyDiscSearch&) = delete;
    EarlyDiscSearch& operator=(const EarlyDiscSearch&) = delete;

    // What was found, when the argument is the one looked for; nullopt otherwise. Waits for
    // the search to end.
    std::optional<DiscLocationResult> Take(const std::optional<std::filesystem::path>& argument);

private:
    std::string argument_;
    std::future<DiscLocationResult> found_;
};
