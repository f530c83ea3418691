#pragma once

// The file entries of a folder's children read from the image in pieces: each piece is the
// entries that lie close together, read in one go and parsed where they were read, with no copy
// of the blocks. The pieces of a large folder that are in the system's cache are taken side by
// side by a few helper threads; a drive's pieces are read in order by the caller's thread alone.

#include "image/ImageBlocks.h"
#include "image/UdfStructures.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace udf {

// A file entry wanted from the image: the sector that holds it, for child `child`.
struct Wanted {
    std::uint64_t sector;
    std::uint32_t child;
};

// Entries wanted[from, to), read together from sector `first` on, and what taking them
// left: the children left to the library, the sources of the folders among them, and the
// damage found (the reading of the piece stops there).
struct EntryPiece {
    std::size_t from = 0, to = 0;
    std::uint64_t first = 0;
    std::vector<std::uint32_t> library;
    std::vector<std::pair<std::uint32_t, FolderSource>> folders;
    std::string why;
};

// Takes child `child`'s file entry, the kBlock bytes `block` read in place at `sector`, for
// `piece`: false to leave the child to the library, with the piece's why set when the entry is
// damaged (the piece stops there). Called from several threads at once, each with its own
// piece: it touches only the piece and the child's own entry.
using TakeEntry = std::function<bool(std::uint32_t child, std::string_view block,
                                     std::uint64_t sector, EntryPiece& piece)>;

// The wanted entries (in the order of the image) in pieces, each read in one go: runs of
// entries whose blocks lie close together (a gap read through costs less than a seek), cut
// where the image's pieces of a few runs begin.
void CutIntoPieces(const std::vector<Wanted>& wanted, std::vector<EntryPiece>& pieces);

// Reads and takes every piece: side by side on a few threads when there are many and they
// are in the system's cache, each piece claimed in the order of the image. What a failed read
// leaves unread goes to the piece's library list. Returns once every piece is taken.
void TakePieces(const ImageBlocks& image, const std::vector<Wanted>& wanted,
                std::vector<EntryPiece>& pieces, const TakeEntry& take);

} // namespace udf
