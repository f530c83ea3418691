#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where the folders and files of a disc lie on its medium.
struct LayoutEntry {
    bool folder = false;
    long long position = 0; // in bytes from the start of the medium
    long long size = 0;
    std::string path; // "/" for the root, else "/Folder/name"
};

// The layout of an ISO 9660 image's tree with Rock Ridge names, as isoinfo lists it (the
// folders' directory data and the files' data); empty with `error` set when it cannot be read.
std::vector<LayoutEntry> ReadIsoLayout(const std::filesystem::path& image, std::string* error);

// Writes the layout in the drive model's form ("d|f POSITION SIZE PATH" a line).
bool WriteLayout(const std::vector<LayoutEntry>& layout, const std::filesystem::path& file);

// The entry of `path`, or nullptr.
const LayoutEntry* FindInLayout(const std::vector<LayoutEntry>& layout, const std::string& path);
