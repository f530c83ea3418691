#include "pictures/BackgroundPicture.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Strips of 32-bit rows are at most this large, so that drawing never needs the memory of a
// whole 32-bit picture again.
constexpr int kStripBytes = 64 * 1024;

// Whether whole pixels of the picture land on whole device pixels: a translation by whole
// pixels, or a scaling by a whole factor as well.
bool OnDevicePixels(const QTransform& t) {
    const auto whole = [](qreal v) { return v == std::round(v); };
    return t.type() <= QTransform::TxScale && whole(t.m11()) && whole(t.m22()) && whole(t.dx()) &&
           whole(t.dy());
}

} // namespace

QImage IndexedCopy(const QImage& image) {
    if (image.format() != QImage::Format_RGB32 || image.isNull())
        return {};
    QImage out(image.size(), QImage::Format_Indexed8);
    if (out.isNull())
        return {};
    // Open addressing, pixels to their index, over so many slots that nearly every pixel finds
    // its own at the first look.
    constexpr int kBits = 12;
    constexpr uint32_t kSlots = 1u << kBits;
    std::vector<QRgb> keys(kSlots);
    std::vector<int16_t> indexOf(kSlots, -1);
    QList<QRgb> table;
    table.reserve(256);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* to = out.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = in[x];
            if (x > 0 && c == in[x - 1]) { // most pixels: a run of one colour
                to[x] = to[x - 1];
                continue;
            }
            uint32_t h = (c * 2654435761u) >> (32 - kBits);
            while (indexOf[h] >= 0 && keys[h] != c)
                h = (h + 1) & (kSlots - 1);
            if (indexOf[h] < 0) {
                if (table.size() == 256)
                    return {};
                keys[h] = c;
                indexOf[h] = static_cast<int16_t>(table.size());
                table.append(c);
            }
            to[x] = static_cast<uchar>(indexOf[h]);
        }
    }
    out.setColorTable(table);
    return out;
}

void BackgroundPicture::Set(QImage image) {
    if (image.format() == QImage::Format_Indexed8 && image.colorCount() <= 256)
        indexed_ = std::move(image);
    else
        indexed_ = IndexedCopy(image);
    pixmap_ = indexed_.isNull() ? QPixmap::fromImage(std::move(image)) : QPixmap();
    colours_.fill(0);
    const QList<QRgb> table = indexed_.colorTable();
    std::copy(table.begin(), table.begin() + std::min<qsizetype>(table.size(), 256),
              colours_.begin());
}

bool BackgroundPicture::CoversOpaquely(const QSize& area) const {
    if (IsIndexed())
        return indexed_.width() >= area.width() && indexed_.height() >= area.height();
    if (pixmap_.isNull() || pixmap_.hasAlpha())
        return false;
    const QSizeF size = pixmap_.deviceIndependentSize();
    return size.width() >= area.width() && size.height() >= area.height();
}

void BackgroundPicture::Draw(QPainter& p, const QRegion& exposed) const {
    if (IsNull())
        return;
    if (IsIndexed()) {
        DrawIndexed(p, exposed);
        return;
    }
    // The painter is clipped to the region already: one rectangle needs no clip of its own.
    const bool one = exposed.rectCount() == 1;
    if (!one)
        p.save();
    for (const QRect& r : exposed) {
        if (!one)
            p.setClipRect(r);
        p.drawPixmap(0, 0, pixmap_);
    }
    if (!one)
        p.restore();
}

void BackgroundPicture::DrawIndexed(QPainter& p, const QRegion& exposed) const {
    // Each rectangle is drawn exactly, so it needs no clip of its own; one strip serves them all.
    // At a scale that puts the edges of strips and rectangles between device pixels (1.25: row
    // 350 begins at 437.5), the toolkit leaves the device row or column on such an edge to
    // neither side: there every strip reaches one row and one column further, which the next
    // strip or the painter's clip (the exposed region) covers.
    const int over = OnDevicePixels(p.deviceTransform()) ? 0 : 1;
    int widest = 0;
    int tallest = 0;
    for (const QRect& r : exposed) {
        const QRect area = r & indexed_.rect();
        widest = std::max(widest, area.width());
        tallest = std::max(tallest, area.height());
    }
    if (widest <= 0 || tallest <= 0)
        return;
    const int rows = std::clamp(kStripBytes / ((widest + over) * 4), 1, tallest);
    QImage strip(widest + over, rows + over, QImage::Format_RGB32);
    if (strip.isNull())
        return;
    for (const QRect& r : exposed) {
        const QRect area = r & indexed_.rect();
        if (area.isEmpty())
            continue;
        const int width = std::min(area.width() + over, indexed_.width() - area.left());
        for (int top = area.top(); top <= area.bottom(); top += rows) {
            const int n =
                std::min(std::min(rows, area.bottom() + 1 - top) + over, indexed_.height() - top);
            uchar* bits = strip.bits();
            const qsizetype stride = strip.bytesPerLine();
            for (int i = 0; i < n; ++i) {
                const uchar* in = indexed_.constScanLine(top + i) + area.left();
                auto* out = reinterpret_cast<QRgb*>(bits + i * stride);
                for (int x = 0; x < width; ++x)
                    out[x] = colours_[in[x]];
            }
            p.drawImage(QPoint(area.left(), top), strip, QRect(0, 0, width, n));
        }
    }
}
