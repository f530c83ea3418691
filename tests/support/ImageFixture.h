#pragma once

#include "image/DiscImage.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs a program with its arguments (no shell), its output thrown away; true when it ends with
// status 0.
bool RunProgram(const std::vector<std::string>& argv);

// Makes an ISO 9660 image of the folder `tree` with xorriso; `settings` are xorriso's own
// settings ("-rockridge", "off", "-joliet", "on", ...). Fails the current test when it cannot.
void MakeIso(const std::filesystem::path& tree, const std::filesystem::path& iso,
             const std::vector<std::string>& settings, const std::vector<std::string>& after = {});

// Opens an image that must open.
std::unique_ptr<DiscImage> OpenImage(const std::filesystem::path& iso);

// The bytes of a file entry of the image.
std::string ImageFileBytes(const DiscImage& image, std::uint32_t id);

// What a folder holds, as name -> 'd' (folder) or 'f' (file), links counted as what they lead
// to and links that lead nowhere left out.
std::map<std::string, char> ImageListing(const DiscImage& image, std::uint32_t folder);
std::map<std::string, char> FolderListing(const std::filesystem::path& folder);
