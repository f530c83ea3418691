#pragma once

// The UDF file system of a disc image (UDF 1.02 to 2.60, as DVD and BD authoring writes it):
// the volume and its partitions are read with libudfread, the folders and the file entries of
// their files here, straight from the image's blocks (the library reads what does not lie where
// the identifiers say), so that the entries that lie side by side cost one read between many.
// The walk of the tree is UdfTree.cpp; it parses with UdfStructures, UdfIdentifiers and
// UdfEntryPieces, and reaches the library through UdfVolume.

#include "image/ImageBlocks.h"
#include "image/ImageIndex.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// Whether the image carries a UDF volume recognition sequence: "BEA01" followed by "NSR02" or
// "NSR03" among the volume structure descriptors from 32 KiB on.
bool HasUdfVolume(const ImageBlocks& image);

// The same for a regular file by its path, whatever its name.
bool HasUdfSignature(const std::filesystem::path& file);

// Whether the ISO 9660 part of the image carries names longer than 8.3: Joliet (a
// supplementary volume descriptor with a UCS-2 escape) or Rock Ridge (SUSP in the root).
bool IsoHasLongNames(const ImageBlocks& image);

// Reads the UDF directory tree of the image into `index`: files whose data lies in one run of
// blocks are ImageData::InPlace at their byte offset; files whose extents lie past the image's
// data or are shorter than the file are ImageData::Missing; all others ImageData::Sequential;
// entries with UDF's hidden flag are marked hidden; links, devices and pipes are left out. At
// most `maxEntries` entries. Folders whose data takes more than `deferAbove` bytes are not read:
// they are marked unread and hold no children (the index is a part of the tree,
// ImageIndex::Extend). False with `why` (a phrase for "it is damaged (...)", or `tooMany` set
// when the image holds more entries than allowed). With `part`, a part of the tree read before
// from the same image (whose unread folders are not looked into here), the files of the folders
// read there are taken from it, their entries not read again.
bool ReadUdfTree(const ImageBlocks& image, ImageIndex& index, std::size_t maxEntries, bool& tooMany,
                 std::string& why, std::uint64_t deferAbove = UINT64_MAX,
                 const ImageIndex* part = nullptr);

// Hands the bytes of the file at `path` (components joined with '/') in the UDF file system
// to `sink` in order. False with the reason, or when sink returns false (error then empty).
bool ReadUdfFile(const ImageBlocks& image, const std::string& path,
                 const std::function<bool(const char*, std::size_t)>& sink, std::string& error);
