// libFuzzer target for the fast GIF decoder of the disc's pictures: any bytes are either left to
// the toolkit's reader or decoded without crash, hang or leak into an image of the declared
// screen's size, and an image it decodes is the toolkit's, pixel for pixel; asked for colour
// indices, it gives the same pixels through its table of 256 entries.
#include "pictures/GifPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImageReader>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void Check(bool ok) {
    if (!ok)
        __builtin_trap();
}

// The decoder's bound on either side of the screen. Smaller than the launcher's, so that each
// run stays fast; the decoder's steps are the same.
constexpr int kMaxSide = 1024;

// Same format, size and 32 bits of every pixel.
bool SamePixels(const QImage& a, const QImage& b) {
    if (a.format() != b.format() || a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

QImage ToolkitRead(const uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(64);
    return reader.read();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The toolkit's GIF reader is a plugin, found through the application's library paths.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    GifLayout layout;
    if (!ReadGifLayout(data, size, kMaxSide, layout))
        return 0;
    Check(layout.screenWidth > 0 && layout.screenWidth <= kMaxSide);
    Check(layout.screenHeight > 0 && layout.screenHeight <= kMaxSide);

    QImage fast;
    if (!DecodeGif(data, size, layout, fast)) {
        Check(fast.isNull());
        return 0;
    }
    Check(fast.size() == QSize(layout.screenWidth, layout.screenHeight));
    Check(fast.depth() == 32);
    Check(SamePixels(fast, ToolkitRead(data, size)));

    QImage indexed;
    Check(DecodeGif(data, size, layout, indexed, true));
    if (indexed.format() != QImage::Format_Indexed8) {
        Check(SamePixels(indexed, fast));
        return 0;
    }
    const QList<QRgb> table = indexed.colorTable();
    Check(table.size() == 256 && indexed.size() == fast.size());
    for (int y = 0; y < fast.height(); ++y) {
        const uchar* index = indexed.constScanLine(y);
        const auto* pixel = reinterpret_cast<const QRgb*>(fast.constScanLine(y));
        for (int x = 0; x < fast.width(); ++x)
            Check(table[index[x]] == pixel[x]);
    }
    return 0;
}
