#include "controls/PictureFile.h"

#include "disc/DiscAccess.h"
#include "system/RegularFile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>

namespace {

constexpr size_t kBytesPerPixel = 4;
// 4096 * 4096 * 4 = 67108864 bytes, which is 64 MiB.
constexpr size_t kMaxPictureBytes =
    size_t{kMaxPictureSide} * size_t{kMaxPictureSide} * kBytesPerPixel;

void Say(std::string* why, const std::string& text) {
    if (why)
        *why = text;
}

// Reads the bytes of a picture file. A picture file is never larger than its pixels
// uncompressed.
bool ReadBytes(const std::string& path, const DiscAccess* disc, std::string& bytes,
               std::string* why) {
    std::string error;
    const bool read = disc ? disc->Read(path, kMaxPictureBytes, bytes, error)
                           : ReadRegularFile(path, kMaxPictureBytes, bytes, error);
    if (!read)
        Say(why, error);
    return read;
}

// The declared size of the picture in reader's header: invalid when the format declares none;
// false when it is larger than a picture may be.
bool DeclaredSize(QImageReader& reader, QSize& declared, std::string* why) {
    declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPictureSide || declared.height() > kMaxPictureSide)) {
        Say(why, "picture too large");
        return false;
    }
    return true;
}

// Decodes the picture's bytes; take(bytes) is asked for the room of its pixels before they are
// decoded.
template <typename Take> QImage DecodeBytes(const std::string& bytes, std::string* why, Take take) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(static_cast<int>(kMaxPictureBytes / (1024 * 1024)));
    QSize declared;
    if (!DeclaredSize(reader, declared, why))
        return {};
    // Without a declared size, the decoding may take up to the largest picture allowed.
    const size_t room = declared.isValid()
                            ? size_t(declared.width()) * size_t(declared.height()) * kBytesPerPixel
                            : kMaxPictureBytes;
    if (!take(room)) {
        Say(why, kNoRoomForPicture);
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
    // The pixels must not point into bytes, which the caller may drop.
    if (image.constBits() == reinterpret_cast<const uchar*>(bytes.data()))
        image.detach();
    return image;
}

// Reads and decodes the picture.
template <typename Take>
QImage Decode(const std::string& path, const DiscAccess* disc, std::string* why, Take take) {
    std::string bytes;
    if (!ReadBytes(path, disc, bytes, why))
        return {};
    return DecodeBytes(bytes, why, take);
}

} // namespace

bool PictureBudget::Take(size_t bytes) {
    // Subtracting keeps the test from overflowing; used_ never exceeds limit_.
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
    // The emptied source's destructor then gives nothing back, so the room is returned only once.
    other.budget_ = nullptr;
    other.bytes_ = 0;
}

PictureHold& PictureHold::operator=(PictureHold&& other) noexcept {
    if (this != &other) {
        // Its own room goes back first, or that charge would stay in the budget for good.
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

bool ReadPictureBytes(const std::string& path, std::string& bytes, std::string* why,
                      const DiscAccess* disc) {
    bytes.clear();
    return ReadBytes(path, disc, bytes, why);
}

bool DecodePicture(const std::string& bytes, PictureBudget& budget, Picture& picture,
                   std::string* why) {
    picture = Picture{};
    PictureHold hold;
    QImage image = DecodeBytes(bytes, why, [&](size_t room) {
        if (!budget.Take(room))
            return false;
        hold = PictureHold(&budget, room);
        return true;
    });
    if (image.isNull())
        return false;
    // Hold what the pixels really take.
    const size_t used = size_t(image.width()) * size_t(image.height()) * kBytesPerPixel;
    if (used != hold.Bytes()) {
        hold.Release();
        if (!budget.Take(used)) {
            Say(why, kNoRoomForPicture);
            return false;
        }
        hold = PictureHold(&budget, used);
    }
    picture.image = std::move(image);
    picture.hold = std::move(hold);
    return true;
}

bool ReadPicture(const std::string& path, PictureBudget& budget, Picture& picture, std::string* why,
                 const DiscAccess* disc) {
    picture = Picture{};
    std::string bytes;
    if (!ReadBytes(path, disc, bytes, why))
        return false;
    return DecodePicture(bytes, budget, picture, why);
}

// Every request for room is granted and no budget is charged, so a full budget does not make this
// fail.
bool CanLoadPicture(const std::string& path, std::string* why, const DiscAccess* disc) {
    return !Decode(path, disc, why, [](size_t) { return true; }).isNull();
}

bool PictureHeaderLoads(const std::string& path, std::string* why, const DiscAccess* disc) {
    std::string bytes;
    if (!ReadBytes(path, disc, bytes, why))
        return false;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead()) {
        Say(why, reader.errorString().toStdString());
        return false;
    }
    QSize declared;
    if (!DeclaredSize(reader, declared, why))
        return false;
    if (declared.isValid() && !declared.isEmpty())
        return true;
    // A header that declares no size (or an empty one) says too little: decode to know.
    return !DecodeBytes(bytes, why, [](size_t) { return true; }).isNull();
}
