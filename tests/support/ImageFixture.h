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

// Makes a UDF image of the folder `tree` as DVD authoring does, with genisoimage: a UDF file
// system beside an ISO 9660 part that has only 8.3 names. With `pure`, the ISO 9660 volume
// descriptors give way to a UDF volume recognition sequence alone at 32 KiB, so that only the
// UDF file system remains. Fails the current test when it cannot.
void MakeUdf(const std::filesystem::path& tree, const std::filesystem::path& image, bool pure);

// Opens an image that must open.
std::unique_ptr<DiscImage> OpenImage(const std::filesystem::path& iso);

// The bytes of a file entry of the image.
std::string ImageFileBytes(const DiscImage& image, std::uint32_t id);

// Entry `g` of `got` and entry `w` of `want` alike in name, kind, time, permissions, hidden flag,
// link target and (files) size and data; their places in their indexes aside.
void ExpectSameEntry(const ImageIndex& got, std::uint32_t g, const ImageIndex& want,
                     std::uint32_t w);

// What a folder holds, as name -> 'd' (folder) or 'f' (file), links counted as what they lead
// to and links that lead nowhere left out.
std::map<std::string, char> ImageListing(const DiscImage& image, std::uint32_t folder);
std::map<std::string, char> FolderListing(const std::filesystem::path& folder);
