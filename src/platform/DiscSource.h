#pragma once

#include "platform/DirectoryListing.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the launcher reads from its disc, whatever holds the disc: a folder of the file system
// or a disc image. Paths are relative to the disc's root, Windows-style as the .ini names
// things ('\' or '/' between components).
class DiscSource {
public:
    virtual ~DiscSource() = default;
    // The ordinary files (or the folders) of `folder`, as ListFolder gives them: hidden names
    // left out, links counted as what they lead to, sorted by NameLess. False with the reason
    // when the folder cannot be read.
    bool List(std::string_view folder, EntryKind kind, std::vector<std::string>& names,
              std::string& error) const;
    // Both kinds of `folder` in one pass, by the same rules.
    virtual bool ListAll(std::string_view folder, FolderEntries& entries,
                         std::string& error) const = 0;
    // The directory-entry test of DirectoryEntryExists, on the disc.
    virtual bool Exists(std::string_view path) const = 0;
    // The path as it is on the disc, each component found exactly or else without regard to
    // letter case, the rest joined as written (as ResolveDiscPath does), with '/' between.
    virtual std::string Resolve(std::string_view path) const = 0;
    // The first `maxBytes` bytes of a file; nullopt with the reason when it cannot be read.
    virtual std::optional<std::string> Read(std::string_view file, std::size_t maxBytes,
                                            std::string& error) const = 0;
    // A real path of the file (or, for a folder, of the folder with its files) that another
    // program can open; nullopt with the reason when there is none.
    virtual std::optional<std::filesystem::path> RealPath(std::string_view path,
                                                          std::string& error) const = 0;
};

// A folder of the file system as the disc: today's reading of it.
class FolderDisc : public DiscSource {
public:
    explicit FolderDisc(std::filesystem::path root) : root_(std::move(root)) {}
    bool ListAll(std::string_view folder, FolderEntries& entries,
                 std::string& error) const override;
    bool Exists(std::string_view path) const override;
    std::string Resolve(std::string_view path) const override;
    std::optional<std::string> Read(std::string_view file, std::size_t maxBytes,
                                    std::string& error) const override;
    std::optional<std::filesystem::path> RealPath(std::string_view path,
                                                  std::string& error) const override;

private:
    std::filesystem::path Native(std::string_view path) const;
    std::filesystem::path root_;
};
