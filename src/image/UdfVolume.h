#pragma once

// A UDF volume opened through libudfread on the image's blocks: the library reads the volume
// and its partitions, and the blocks it reads for a step can be kept for the reader's own
// parsing of them.

#include "image/ImageBlocks.h"
#include "image/UdfLibrary.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace udf {

// Blocks that one step of the library (opening the volume, a folder or a file) may read: a
// chain of allocation extents that leads back to itself would otherwise never end.
constexpr std::uint32_t kStepBlocks = 1u << 15;

// The image as libudfread's block input: pread on the image's descriptor, every block read
// while a capture is on kept for the parser here, and a budget of blocks for each step.
struct Input {
    udfread_block_input base{}; // first: the library hands back a pointer to it
    const ImageBlocks* image = nullptr;
    std::uint32_t blocks = 0;
    std::uint32_t budget = kStepBlocks;
    bool capture = false;
    std::vector<std::pair<std::uint32_t, std::string>> captured; // lba, bytes
    int lastErrno = 0;

    void Begin(bool keep) {
        budget = kStepBlocks;
        capture = keep;
        captured.clear();
    }
};

struct UdfCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(udfread* u) const { lib->close(u); }
};
struct DirCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(UDFDIR* d) const { lib->closedir(d); }
};
struct FileCloser {
    const UdfLibrary* lib = nullptr;
    void operator()(UDFFILE* f) const { lib->file_close(f); }
};
using UdfPtr = std::unique_ptr<udfread, UdfCloser>;
using DirPtr = std::unique_ptr<UDFDIR, DirCloser>;
using FilePtr = std::unique_ptr<UDFFILE, FileCloser>;

// The volume opened through libudfread on our input; the input outlives the library's handle.
struct Volume {
    const UdfLibrary* lib = nullptr;
    std::unique_ptr<Input> input = std::make_unique<Input>();
    UdfPtr udf;
};

// Loads the library and opens the image's volume, keeping the blocks read for it when
// `capture` (the reader finds the partition, the file set and the root folder in them).
// Nullopt with `why` (a phrase for "it is damaged (...)" or the library's loading failure).
std::optional<Volume> OpenVolume(const ImageBlocks& image, bool capture, std::string& why);

} // namespace udf
