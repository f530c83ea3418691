#pragma once

#include <QImage>
#include <cstddef>
#include <string>

class DiscAccess;

// Room for the pictures that the controls of one window hold at a time, in bytes of decoded
// pixels. A picture takes its room before it is decoded and gives it back when its control
// lets it go, so pictures from a disc can never take more memory than this together.
class PictureBudget {
public:
    static constexpr size_t kDefaultLimit = size_t{256} * 1024 * 1024;

    explicit PictureBudget(size_t limit = kDefaultLimit) : limit_(limit) {}
    PictureBudget(const PictureBudget&) = delete;
    PictureBudget& operator=(const PictureBudget&) = delete;

    bool Take(size_t bytes);
    void GiveBack(size_t bytes);
    size_t Used() const { return used_; }
    size_t Limit() const { return limit_; }

private:
    size_t limit_;
    size_t used_ = 0;
};

// The room one picture holds in its budget; given back when the hold is dropped or replaced.
class PictureHold {
public:
    PictureHold() = default;
    PictureHold(PictureBudget* budget, size_t bytes) : budget_(budget), bytes_(bytes) {}
    PictureHold(PictureHold&& other) noexcept;
    PictureHold& operator=(PictureHold&& other) noexcept;
    ~PictureHold() { Release(); }

    void Release();
    size_t Bytes() const { return bytes_; }

private:
    PictureBudget* budget_ = nullptr;
    size_t bytes_ = 0;
};

// Pictures larger than this in either direction are not decoded: no picture of a disc comes
// near it, and a file that declares more is broken or hostile.
constexpr int kMaxPictureSide = 4096;
// The most bytes of a picture file that are read: a picture file is never larger than its
// pixels uncompressed.
constexpr size_t kMaxPictureFileBytes = size_t{kMaxPictureSide} * size_t{kMaxPictureSide} * 4;

// A picture read from its file.
struct Picture {
    QImage image;
    PictureHold hold;
};

// Reads a picture file afresh each time (nothing is cached): only a regular file, opened
// without blocking; its declared size is read from its header and a picture larger than
// kMaxPictureSide, or one that does not fit into what is left of budget, is not decoded.
// Returns false (and a null image) when the picture cannot be loaded; why then says why. With
// disc given, the file is read from that disc. With indexed, a picture may come as one byte a
// pixel with its colour table (Format_Indexed8, each entry the 32-bit pixel it stands for),
// where its file holds it so; every other comes as 32-bit pixels.
bool ReadPicture(const std::string& path, PictureBudget& budget, Picture& picture,
                 std::string* why = nullptr, const DiscAccess* disc = nullptr,
                 bool indexed = false);

// Whether a picture file could be loaded now: the same checks and decoding as ReadPicture,
// without holding the result.
bool CanLoadPicture(const std::string& path, std::string* why = nullptr,
                    const DiscAccess* disc = nullptr);
