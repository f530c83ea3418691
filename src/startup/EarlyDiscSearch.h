#pragma once

#include "disc/DiscLocation.h"

#include <filesystem>
#include <future>
#include <optional>
#include <string>

// Looks for the disc of a one-argument command line on a thread of its own while the toolkit
// starts: opening and indexing a disc image takes about as long, and neither needs the other.
class EarlyDiscSearch {
public:
    // Starts LocateDisc(executable, argv[1]) when there is exactly one argument.
    EarlyDiscSearch(const std::optional<std::filesystem::path>& executable, int argc, char** argv);
    ~EarlyDiscSearch();
    EarlyDiscSearch(const EarlyDiscSearch&) = delete;
    EarlyDiscSearch& operator=(const EarlyDiscSearch&) = delete;

    // What was found, when the argument is still the one looked for (the toolkit takes its own
    // options out of the command line); nullopt otherwise. Waits for the search to end.
    std::optional<DiscLocationResult> Take(const std::optional<std::filesystem::path>& argument);

private:
    std::string argument_;
    std::future<DiscLocationResult> found_;
};
