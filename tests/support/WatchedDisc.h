#pragma once

#include "disc/DiscAccess.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A disc that is another disc, watched: it counts the reads of each file and keeps the files
// read ahead; it can make listings slow, and the reads of one file fail with a system error, as a
// disc that gives an input/output error part-way through a file does (which cannot be made to
// happen here without a failing device). Everything else is the other disc's own.
class WatchedDisc : public DiscAccess {
public:
    explicit WatchedDisc(std::shared_ptr<const DiscAccess> disc) : disc_(std::move(disc)) {}

    // From now on every read of `path` fails with `error` (an errno value).
    void FailReads(const std::string& path, int error) { failing_[path] = error; }
    // From now on every listing takes at least `wait`, as a big folder on a CD does.
    void SlowListing(std::chrono::milliseconds wait) { slowListing_ = wait; }
    // The reads of each file so far, by path, and every read in the order it was made.
    std::map<std::string, int> Reads() const;
    std::vector<std::string> ReadOrder() const;
    // The files read ahead so far, in the order they were given.
    std::vector<std::string> ReadAhead() const;

    const std::string& AppFolder() const override { return disc_->AppFolder(); }
    bool IsImage() const override { return disc_->IsImage(); }
    bool List(const std::filesystem::path& folder, FolderEntries& entries,
              std::string& error) const override;
    bool Exists(const std::string& path) const override { return disc_->Exists(path); }
    std::string Find(const std::string& path) const override { return disc_->Find(path); }
    bool HoldsFile(const std::string& path) const override { return disc_->HoldsFile(path); }
    bool Read(const std::string& path, std::size_t maxBytes, std::string& bytes,
              std::string& error) const override;
    bool StaysOnDisc(const std::string& path) const override { return disc_->StaysOnDisc(path); }
    std::optional<std::filesystem::path> RealPath(const std::string& path, bool withFolder,
                                                  std::string& error,
                                                  ExtractProgress* progress) const override {
        return disc_->RealPath(path, withFolder, error, progress);
    }
    bool OpenCopySource(const std::string& path, CopySourceData& data, int& err) const override {
        return disc_->OpenCopySource(path, data, err);
    }
    std::shared_ptr<DiscFileOpener> NewFileOpener() const override {
        return disc_->NewFileOpener();
    }
    std::shared_ptr<const void> BeginLookups() const override { return disc_->BeginLookups(); }
    std::vector<std::size_t> OrderOnDisc(const std::vector<std::string>& paths) const override {
        return disc_->OrderOnDisc(paths);
    }
    void ReadAhead(const std::vector<std::string>& paths, std::size_t maxBytes) const override;

private:
    std::shared_ptr<const DiscAccess> disc_;
    std::map<std::string, int> failing_;
    std::chrono::milliseconds slowListing_{0};
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> reads_;
    mutable std::vector<std::string> readOrder_;
    mutable std::vector<std::string> readAhead_;
};
