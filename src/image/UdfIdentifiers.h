#pragma once

// The children of a UDF folder from its file identifiers (ECMA-167 4/14.4), read from the
// folder's data as the image's blocks hand it over, in pieces that may cut an identifier
// anywhere.

#include "image/ImageIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace udf {

// A file identifier of the folder being read, beside its child in the layout (the child's tag
// is its place here).
struct Identifier {
    std::uint32_t icb = 0; // logical block of the file entry in its partition
    std::uint16_t partition = 0;
    std::uint8_t characteristics = 0;
    bool drop = false;   // no file nor folder: left out of the listing
    bool inPart = false; // folders: read in the part of the tree given, as partId there
    std::uint32_t partId = 0;
    std::uint32_t source = 0; // folders: the place of their FolderSource in sources_
};

// Lists a folder's children into `children` and their identifiers into `idents`, parent and
// deleted ones left out, as do names that are no names: its data of `size` bytes handed to
// List in pieces, in order, then End, which is false when the data is no folder's (as List is
// at once).
class IdentifierListing {
public:
    IdentifierListing(ImageIndexLayout::Children& children, std::vector<Identifier>& idents)
        : children_(children), idents_(idents) {}

    void Begin(std::uint64_t size);
    bool List(std::string_view piece);
    // Fewer bytes than an identifier's fixed part may be left over; more are one cut short.
    bool End() const { return carry_.size() < 38; }

private:
    // The length of the identifier whose fixed part is `head`, and that rounded up to 4 bytes.
    static std::size_t IdentifierBytes(std::string_view head);
    static std::size_t Padded(std::size_t bytes) { return (bytes + 3) & ~std::size_t{3}; }
    // One identifier, whole at `p`.
    bool TakeIdentifier(const unsigned char* p);

    ImageIndexLayout::Children& children_;
    std::vector<Identifier>& idents_;
    std::string carry_;    // an identifier begun in the piece before
    std::size_t skip_ = 0; // padding of the identifier before, still to be passed over
};

} // namespace udf
