/*
 * Tells from raw descriptors, from sector 16 on, whether an image holds UDF or an ISO 9660 tree
 * with long names, and copies one file out of a UDF volume. The probes parse the blocks themselves
 * without libudfread; the one that takes a path wraps the check made on an open image. The copy
 * opens the volume anew on each call and reads through the library, with the volume's input
 * telling a failed read from an early end.
 */
#include "image/UdfReader.h"

#include "image/ImageBlocks.h"
#include "image/UdfLibrary.h"
#include "image/UdfStructures.h"
#include "image/UdfVolume.h"

#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace udf;

bool HasUdfVolume(const ImageBlocks& image) {
    // An NSR descriptor counts only between BEA01 and TEA01: CD001 in sectors 16 and 17, BEA01 in
    // 18 and NSR02 in 19 give true at 19, while NSR02 with no BEA01 before it gives false.
    bool beginning = false;
    for (std::uint64_t sector = 16; sector < 16 + 64; ++sector) {
        unsigned char d[7];
        if (!image.ReadExactly(d, sizeof d, sector * kBlock))
            return false;
        const std::string_view id(reinterpret_cast<const char*>(d + 1), 5);
        if (id == "BEA01")
            beginning = true;
        else if (beginning && (id == "NSR02" || id == "NSR03"))
            return true;
        else if (id == "TEA01")
            beginning = false;
        else if (id != "CD001" && id != "BOOT2" && id != "CDW02")
            return false; // the end of the volume recognition sequence
    }
    return false;
}

bool HasUdfSignature(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // The ImageBlocks is a temporary that is gone before the descriptor is closed below.
    const bool yes = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                     HasUdfVolume(ImageBlocks(fd, static_cast<std::uint64_t>(st.st_size)));
    close(fd);
    return yes;
}

bool IsoHasLongNames(const ImageBlocks& image) {
    unsigned char d[kBlock];
    std::optional<std::uint32_t> rootExtent;
    for (std::uint64_t sector = 16; sector < 16 + 64; ++sector) {
        if (!image.ReadExactly(d, sizeof d, sector * kBlock) ||
            std::memcmp(d + 1, "CD001", 5) != 0 || d[0] == 255)
            break;
        // The first primary descriptor wins; its root directory record starts at byte 156, with
        // the extent's little-endian half 2 bytes in.
        if (d[0] == 1 && !rootExtent)
            rootExtent = U32(d + 156 + 2);
        if (d[0] == 2 && d[88] == '%' && d[89] == '/' &&
            (d[90] == '@' || d[90] == 'C' || d[90] == 'E'))
            return true; // Joliet
    }
    // Rock Ridge: the "." record of the root starts its system use area with SUSP's "SP".
    if (!rootExtent || !image.ReadExactly(d, sizeof d, std::uint64_t{*rootExtent} * kBlock))
        return false;
    const std::size_t recordLength = d[0];
    const std::size_t nameLength = d[32];
    // A name of even length is followed by a padding byte, so that the area starts at an even
    // offset: the one-byte name of "." gives 34.
    std::size_t su = 33 + nameLength + (nameLength % 2 == 0 ? 1 : 0);
    return recordLength <= kBlock && su + 7 <= recordLength && d[su] == 'S' && d[su + 1] == 'P' &&
           d[su + 4] == 0xBE && d[su + 5] == 0xEF;
}

bool ReadUdfFile(const ImageBlocks& image, const std::string& path,
                 const std::function<bool(const char*, std::size_t)>& sink, std::string& error) {
    error.clear();
    auto volume = OpenVolume(image, false, error);
    if (!volume)
        return false;
    Input& in = *volume->input;
    in.Begin(false);
    const UdfLibrary& lib = *volume->lib;
    // Declared after the volume, so the file is closed before the volume it belongs to.
    FilePtr file(lib.file_open(volume->udf.get(), ("/" + path).c_str()), FileCloser{&lib});
    if (!file) {
        error = "The file cannot be found in the disc image.";
        return false;
    }
    in.budget = 0xFFFFFFFFu; // the data itself may be as large as the image
    const std::int64_t size = lib.file_size(file.get());
    std::vector<char> buffer(std::size_t{128} << 10);
    std::int64_t done = 0;
    while (done < size) {
        const ssize_t got = lib.file_read(file.get(), buffer.data(), buffer.size());
        // Even a read of 0 bytes is a failure here, as the loop runs only while bytes are still
        // due.
        if (got <= 0) {
            error = in.lastErrno ? std::strerror(in.lastErrno)
                                 : "The disc image ends before the end of this file.";
            return false;
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(got)))
            return false;
        done += got;
    }
    return true;
}
