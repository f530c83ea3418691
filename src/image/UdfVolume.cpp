/*
 * Connects an image to libudfread. OpenVolume fills the volume's Input and passes its base to
 * open_input; the library then calls back into InputRead and InputSize, which recover the Input
 * from that pointer. Begin must run before the library reads, as it renews the block budget.
 */
#include "image/UdfVolume.h"

#include "image/UdfStructures.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace udf {

static_assert(kBlock == UDF_BLOCK_SIZE, "the library reads blocks of UDF's size");

namespace {

int InputRead(udfread_block_input* base, std::uint32_t lba, void* buffer, std::uint32_t count,
              int) {
    auto* in = reinterpret_cast<Input*>(base);
    if (lba >= in->blocks || count == 0)
        return 0;
    // Trims a read that crosses the end: with 100 blocks, lba 98 and count 5 give 2. The check
    // above keeps the subtraction from wrapping.
    count = std::min(count, in->blocks - lba);
    if (in->budget != 0xFFFFFFFFu) {
        // A request over the remaining budget fails whole and leaves lastErrno alone, so
        // OpenVolume reports the general phrase.
        if (in->budget < count)
            return -1;
        in->budget -= count;
    }
    if (!in->image->ReadExactly(buffer, std::size_t{count} * kBlock, std::uint64_t{lba} * kBlock)) {
        in->lastErrno = errno ? errno : EIO;
        return -1;
    }
    if (in->capture)
        in->captured.emplace_back(lba, std::string(static_cast<char*>(buffer), count * kBlock));
    return static_cast<int>(count);
}

std::uint32_t InputSize(udfread_block_input* base) {
    return reinterpret_cast<Input*>(base)->blocks;
}

} // namespace

std::optional<Volume> OpenVolume(const ImageBlocks& image, bool capture, std::string& why) {
    const std::uint64_t fileSize = image.FileSize();
    Volume v;
    v.lib = LoadUdfLibrary(why);
    if (!v.lib)
        return std::nullopt;
    v.input->base.read = InputRead;
    v.input->base.size = InputSize;
    v.input->image = &image;
    // A partial last block is dropped, and the count is capped to fit 32 bits.
    v.input->blocks = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(fileSize / kBlock, std::uint64_t{0xFFFFFFFFu}));
    v.input->Begin(capture);
    v.udf = UdfPtr(v.lib->init(), UdfCloser{v.lib});
    if (!v.udf) {
        why = "out of memory";
        return std::nullopt;
    }
    if (v.lib->open_input(v.udf.get(), &v.input->base) < 0) {
        // The library closes nothing of ours: our input has no close function.
        why = v.input->lastErrno ? std::strerror(v.input->lastErrno)
                                 : "its UDF volume cannot be read";
        return std::nullopt;
    }
    return v;
}

} // namespace udf
