#pragma once

// The ISO 9660 directory tree of a disc image read straight from its directory records, for
// the index: the folders read through the image's blocks, no time spent on what the index does
// not keep.

#include "image/ImageBlocks.h"
#include "image/ImageIndex.h"

#include <cstddef>
#include <cstdint>

enum class IsoTreeRead {
    Done,    // the whole tree is in the builder
    TooMany, // the image holds more than the allowed number of entries
    // Something this reader leaves to the image library: a layout it does not take apart
    // (relocated folders, files in several extents, extended time stamps, names a character
    // conversion could change) or a damage whose exact reason the library gives.
    Unusual,
};

// Reads the tree of the ISO 9660 image open at `fd` (`fileSize` bytes) into `index`, with the
// names, kinds, sizes, data offsets, times, permissions and link targets the image library gives
// for it: Rock Ridge names when the primary tree carries them, else Joliet names when the image has
// a Joliet tree, else the 8.3 names without their ";1" and trailing '.'. At most `maxEntries`
// entries. Every read is bounded by the image's size, every folder is read once and lies after the
// folder that holds it, so that a folder that points at itself or at an ancestor ends the walk
// (Unusual) instead of looping.
// Folders (other than the root) whose records take more than `deferAbove` bytes are not read:
// their entries are marked unread and hold no children, and the checks that span the whole tree
// cover only what was read. Such an index is a part of the tree (ImageIndex::Extend).
IsoTreeRead ReadIsoTree(const ImageBlocks& blocks, ImageIndex& index, std::size_t maxEntries,
                        std::uint64_t deferAbove = UINT64_MAX);
// The same for the image open at `fd` (`fileSize` bytes), read through blocks of its own.
IsoTreeRead ReadIsoTree(int fd, std::uint64_t fileSize, ImageIndex& index, std::size_t maxEntries,
                        std::uint64_t deferAbove = UINT64_MAX);
