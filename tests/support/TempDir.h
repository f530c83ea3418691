#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A fresh folder under the system's temporary folder, removed with everything in it when the
// object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a name inside the folder.
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }
    // Writes a file (creating its parent folders) and returns its path.
    std::filesystem::path write(const std::filesystem::path& rel, std::string_view bytes) const;
    // Creates a folder (and its parents) and returns its path.
    std::filesystem::path mkdir(const std::filesystem::path& rel) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& p);
