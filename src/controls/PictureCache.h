#pragma once

#include "controls/PictureFile.h"

#include <QPixmap>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

class DiscAccess;

// A decoded picture ready to be shown. It holds its room in the window's budget for as long as
// a control shows it or the cache keeps it.
struct ShownPicture {
    QPixmap pixmap;
    PictureHold hold;
};

// The decoded pictures of one window, by path. A picture is read from its file each time it is
// asked for, so that a file replaced on the disc shows its new picture; its pixels are decoded
// only when the file's bytes differ from those last decoded for the same path. Bytes that could
// not be decoded are remembered too and fail again at once. When the budget has no room for a
// new picture, the pictures that no control shows are let go and the decoding is tried again.
class PictureCache {
public:
    explicit PictureCache(PictureBudget& budget) : budget_(budget) {}
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture of the file at path (read from disc when given); null when it cannot be
    // loaded, and why then says why.
    std::shared_ptr<const ShownPicture> Load(const std::string& path, const DiscAccess* disc,
                                             std::string* why = nullptr);
    // How many pixel decodings Load has run: a measure for tests and benchmarks.
    size_t Decodings() const { return decodings_; }
    PictureBudget& Budget() { return budget_; }

private:
    struct Entry {
        size_t size = 0;
        size_t hash = 0;
        std::shared_ptr<const ShownPicture> picture; // null when the bytes did not decode
        std::string why;
    };
    std::shared_ptr<const ShownPicture> Decode(const std::string& bytes, std::string& why);
    // Lets go of the kept pictures that no control shows; false when there were none.
    bool DropUnshown();

    PictureBudget& budget_;
    std::map<std::string, Entry> entries_;
    size_t decodings_ = 0;
};
