#include "pictures/PictureFile.h"

#include "disc/DiscAccess.h"
#include "pictures/GifPicture.h"
#include "system/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

namespace {

constexpr size_t kBytesPerPixel = 4;
constexpr size_t kMaxPictureBytes = kMaxPictureFileBytes;

void Say(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

// Decodes a GIF file of the common kind straight from its bytes, with the room of its pixels
// taken first. A null image when the file is not of that kind, or when the room could not be
// taken; then nothing is held, and the toolkit's reader decides, with its own messages.
template <typename Take, typename GiveBack>
QImage DecodeCommonGif(const std::string& bytes, bool indexed, Take& take, GiveBack& giveBack) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    GifLayout layout;
    if (!ReadGifLayout(data, bytes.size(), kMaxPictureSide, layout))
        return {};
    if (!take(size_t(layout.screenWidth) * size_t(layout.screenHeight) * kBytesPerPixel))
        return {};
    QImage image;
    if (!DecodeGif(data, bytes.size(), layout, image, indexed))
        giveBack();
    return image;
}

// Reads and decodes the picture; take(bytes) is asked for the room of its pixels before they
// are decoded, and giveBack() returns it when the decoding starts over.
template <typename Take, typename GiveBack>
QImage Decode(const std::string& path, const DiscAccess* disc, bool indexed, std::string* why,
              Take take, GiveBack giveBack) {
    std::string bytes;
    std::string error;
    // A picture file is never larger than its pixels uncompressed.
    const bool read = disc ? disc->Read(path, kMaxPictureBytes, bytes, error)
                           : ReadRegularFile(path, kMaxPictureBytes, bytes, error);
    if (!read) {
        Say(why, error);
        return {};
    }
    if (QImage image = DecodeCommonGif(bytes, indexed, take, giveBack); !image.isNull())
        return image;
    // The reader reads the bytes where they are; the decoded pixels are its own.
    const QByteArray data =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(static_cast<int>(kMaxPictureBytes / (1024 * 1024)));
    const QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide)) {
        Say(why, "picture too large");
        return {};
    }
    // Without a declared size, the decoding may take up to the largest picture allowed.
    const size_t room = declared.isValid()
                            ? size_t(declared.width()) * size_t(declared.height()) * kBytesPerPixel
                            : kMaxPictureBytes;
    if (!take(room)) {
        Say(why, "no room for the picture");
        return {};
    }
    QImage image = reader.read();
    if (image.isNull()) {
        Say(why, reader.errorString().toStdString());
        return {};
    }
    if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) {
        Say(why, "picture too large");
        return {};
    }
    return image;
}

} // namespace

bool PictureBudget::Take(size_t bytes) {
    if (bytes > limit_ - used_)
        return false;
    used_ += bytes;
    return true;
}

void PictureBudget::GiveBack(size_t bytes) {
    used_ -= std::min(bytes, used_);
}

PictureHold::PictureHold(PictureHold&& other) noexcept
    : budget_(other.budget_), bytes_(other.bytes_) {
    other.budget_ = nullptr;
    other.bytes_ = 0;
}

PictureHold& PictureHold::operator=(PictureHold&& other) noexcept {
    if (this != &other) {
        Release();
        budget_ = other.budget_;
        bytes_ = other.bytes_;
        other.budget_ = nullptr;
        other.bytes_ = 0;
    }
    return *this;
}

void PictureHold::Release() {
    if (budget_)
        budget_->GiveBack(bytes_);
    budget_ = nullptr;
    bytes_ = 0;
}

bool ReadPicture(const std::string& path, PictureBudget& budget, Picture& picture, std::string* why,
                 const DiscAccess* disc, bool indexed) {
    picture = Picture{};
    PictureHold hold;
    QImage image = Decode(
        path, disc, indexed, why,
        [&](size_t room) {
            if (!budget.Take(room))
                return false;
            hold = PictureHold(&budget, room);
            return true;
        },
        [&] { hold.Release(); });
    if (image.isNull())
        return false;
    // Hold what the pixels really take as 32 bits, however they are held.
    const size_t used = size_t(image.width()) * size_t(image.height()) * kBytesPerPixel;
    if (used != hold.Bytes()) {
        hold.Release();
        if (!budget.Take(used)) {
            Say(why, "no room for the picture");
            return false;
        }
        hold = PictureHold(&budget, used);
    }
    picture.image = std::move(image);
    picture.hold = std::move(hold);
    return true;
}

bool CanLoadPicture(const std::string& path, std::string* why, const DiscAccess* disc) {
    return !Decode(
                path, disc, false, why, [](size_t) { return true; }, [] {})
                .isNull();
}
