/*
 * Records calls under a mutex and passes them to the wrapped disc, adding the failures and delays
 * a test asked for. The failure and delay settings are read without the lock, so they should be
 * set before other threads use the disc.
 */
#include "support/WatchedDisc.h"

#include <cstring>
#include <thread>

std::map<std::string, int> WatchedDisc::Reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

std::vector<std::string> WatchedDisc::ReadOrder() const {
    std::lock_guard lock(mutex_);
    return readOrder_;
}

std::vector<std::string> WatchedDisc::ReadAhead() const {
    std::lock_guard lock(mutex_);
    return readAhead_;
}

bool WatchedDisc::Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
                       std::string& error) const {
    {
        // Counted before the failure check, so failed reads appear too; the lock ends here so that
        // slow reads do not hold up others.
        std::lock_guard lock(mutex_);
        ++reads_[path];
        readOrder_.push_back(path);
    }
    if (const auto failing = failing_.find(path); failing != failing_.end()) {
        bytes.clear();
        error = std::strerror(failing->second);
        return false;
    }
    return disc_->Read(path, maxBytes, bytes, error);
}

void WatchedDisc::ReadAhead(const std::vector<std::string>& paths, std::size_t maxBytes) const {
    disc_->ReadAhead(paths, maxBytes);
    // Recorded only after the wrapped disc's call returns.
    std::lock_guard lock(mutex_);
    readAhead_.insert(readAhead_.end(), paths.begin(), paths.end());
}

bool WatchedDisc::List(const std::filesystem::path& folder, FolderEntries& entries,
                       std::string& error) const {
    if (slowListing_.count() > 0)
        std::this_thread::sleep_for(slowListing_);
    return disc_->List(folder, entries, error);
}
