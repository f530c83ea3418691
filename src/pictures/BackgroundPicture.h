#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <array>

class QPainter;

// A window's background picture, held in as little memory as draws it exactly. An opaque
// picture of at most 256 colours (a GIF, as discs have) is held as one byte a pixel and its
// colour table: a quarter of the 32-bit pixels it was read as, 0.9 MiB less for a window of
// 640 × 480. Any other picture is held as it was read.
class BackgroundPicture {
public:
    // The picture to draw from now on; a null image clears it. A picture of colour indices
    // (Format_Indexed8) is held as it is.
    void Set(QImage image);
    bool IsNull() const { return indexed_.isNull() && pixmap_.isNull(); }
    // Whether the picture is held as colour indices.
    bool IsIndexed() const { return !indexed_.isNull(); }
    // Whether drawing the picture covers an area of this size from the top left corner with
    // opaque pixels, so that nothing drawn beneath it shows. Pictures held as indices are drawn
    // as opaque 32-bit pixels.
    bool CoversOpaquely(const QSize& area) const;

    // Draws the exposed part of the picture, its top left corner at the painter's origin, one
    // rectangle of the region at a time: under a clip of any other shape (the region less the
    // opaque controls over it) the toolkit blends a picture span by span on a pool of threads,
    // where a rectangle is a plain copy of its rows. The rows of an indexed picture are turned
    // into 32-bit pixels a strip of a few rows at a time and copied the same way.
    void Draw(QPainter& p, const QRegion& exposed) const;

private:
    void DrawIndexed(QPainter& p, const QRegion& exposed) const;

    QImage indexed_;
    std::array<QRgb, 256> colours_{}; // indexed_'s colour table, for drawing
    QPixmap pixmap_;
};

// The same picture as one byte a pixel with its colour table, each pixel's 32 bits kept as they
// are; null when image is not 32-bit opaque (RGB32) or has more than 256 different pixels.
QImage IndexedCopy(const QImage& image);
