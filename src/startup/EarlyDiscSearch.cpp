#include "startup/EarlyDiscSearch.h"

EarlyDiscSearch::EarlyDiscSearch(const std::optional<std::filesystem::path>& executable, int argc,
                                 char** argv) {
    if (!executable || argc != 2)
        return;
    argument_ = argv[1];
    found_ = std::async(std::launch::async, [exe = *executable, arg = argument_] {
        return LocateDisc(exe, std::filesystem::path(arg));
    });
}

EarlyDiscSearch::~EarlyDiscSearch() {
    if (found_.valid())
        found_.wait();
}

std::optional<DiscLocationResult>
EarlyDiscSearch::Take(const std::optional<std::filesystem::path>& argument) {
    if (!found_.valid())
        return std::nullopt;
    DiscLocationResult found = found_.get();
    if (!argument || argument->native() != argument_)
        return std::nullopt;
    return found;
}
