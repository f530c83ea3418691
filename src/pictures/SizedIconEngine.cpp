/*
 * Serves one icon from a set of square PNG files, decoding a file anew for each pixmap. A request
 * goes through Serving, which picks an entry, then Decoded, which reads it, and actualSize, which
 * sets the final dimensions; paint takes the same way through pixmap. The entries are sorted once
 * at construction, and only their tried flags change afterwards.
 */
#include "pictures/SizedIconEngine.h"
#include "pictures/PngFile.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>

SizedIconEngine::SizedIconEngine(std::vector<Picture> pictures, int listedUpTo)
    : listedUpTo_(listedUpTo) {
    entries_.reserve(pictures.size());
    for (Picture& p : pictures)
        entries_.push_back({p.pixels, std::move(p.file), false});
    // Serving takes the first entry that is large enough and falls back to the last, so both
    // depend on this ascending order.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.pixels < b.pixels; });
}

SizedIconEngine::Entry* SizedIconEngine::Serving(const QSize& size) {
    if (entries_.empty())
        return nullptr;
    // The longer side decides: with pictures of 16 and 32, a request for 16x24 wants 24 and gets
    // the 32 one, which actualSize then fits to 16x16.
    const int wanted = std::max(size.width(), size.height());
    for (Entry& e : entries_)
        if (e.pixels >= wanted)
            return &e;
    return &entries_.back();
}

QPixmap SizedIconEngine::Decoded(Entry& e) {
    // Set before the read, so a file that fails to decode is counted too.
    e.tried = true;
    return QPixmap::fromImage(ReadPngFile(e.file));
}

QSize SizedIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const Entry* e = Serving(size);
    if (!e)
        return {};
    QSize actual(e->pixels, e->pixels);
    if (actual.width() > size.width() || actual.height() > size.height())
        actual.scale(size, Qt::KeepAspectRatio);
    return actual;
}

QPixmap SizedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    Entry* e = Serving(size);
    if (!e || size.isEmpty())
        return {};
    QPixmap pm = Decoded(*e);
    if (pm.isNull())
        return pm;
    const QSize actual = actualSize(size, mode, state);
    if (pm.size() != actual)
        pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The palette and style need a QApplication; under another application class the pixmap keeps
    // its normal look.
    if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QStyleOption option;
        option.palette = QApplication::palette();
        pm = QApplication::style()->generatedIconPixmap(mode, pm, &option);
    }
    return pm;
}

void SizedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                            QIcon::State state) {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    // Asks in device pixels: a 16x16 rect at ratio 2 requests 32x32, and setting the ratio below
    // makes that draw as 16x16 again.
    QPixmap pm = pixmap(rect.size() * ratio, mode, state);
    if (pm.isNull())
        return;
    pm.setDevicePixelRatio(ratio);
    const QSizeF shown = QSizeF(pm.size()) / ratio;
    const QPointF at(rect.x() + (rect.width() - shown.width()) / 2,
                     rect.y() + (rect.height() - shown.height()) / 2);
    painter->drawPixmap(at, pm);
}

QList<QSize> SizedIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    QList<QSize> sizes;
    for (const Entry& e : entries_)
        if (e.pixels <= listedUpTo_)
            sizes.append(QSize(e.pixels, e.pixels));
    return sizes;
}

QString SizedIconEngine::key() const {
    return QStringLiteral("SizedIconEngine");
}

QIconEngine* SizedIconEngine::clone() const {
    return new SizedIconEngine(*this);
}

bool SizedIconEngine::isNull() {
    return entries_.empty();
}

int SizedIconEngine::DecodedCount() const {
    return static_cast<int>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.tried; }));
}
