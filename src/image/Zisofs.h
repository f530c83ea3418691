#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class ImageBlocks;

// zisofs, the per-file compression of ISO 9660 images: a 16-byte header (magic number, the
// file's length, the header's size and the block size), a table of block pointers, and one zlib
// stream per block. A block whose two pointers are equal holds only zero bytes and has no data;
// that includes the blocks at the end of a file that ends in zeros.

// Whether `head`, the first bytes (16 or more) of a file's data in an image, is the start of
// zisofs-compressed data of a file of `size` bytes.
bool IsZisofsHeader(std::string_view head, std::uint64_t size);

// Expands the zisofs data that starts at `offset` of the image read through `image` into exactly
// `size` bytes handed to `sink` in order. Returns false with the reason in error when the data is
// damaged or cannot be read, or when sink returns false (error then stays empty). Never reads
// outside the image, and never expands a block beyond its length.
bool ReadZisofs(const ImageBlocks& image, std::uint64_t offset, std::uint64_t size,
                const std::function<bool(const char* data, std::size_t size)>& sink,
                std::string& error);
