#pragma once

#include <QIconEngine>
#include <QPixmap>
#include <QString>
#include <climits>
#include <vector>

// An icon drawn in a few fixed sizes, each from its own PNG file, where a picture is read
// and decoded only when a size that needs it is asked for. A window icon is offered in many
// sizes and most platforms ask for one or two of them, so start-up pays for none. Nothing
// decoded is kept: a platform asks for each size once, when a window is created, and hands the
// pixels to the window system, so a kept copy (a quarter of a MiB for the largest size) would
// only sit in memory for as long as the window is open.
//
// availableSizes() lists every size up to listedUpTo (all of them unless told otherwise): a
// platform that hands each listed size to the window system gets each. A request of any size,
// listed or not, is served from the smallest picture at least as large,
// scaled down to fit when it is larger; beyond the largest picture, the largest as it is (an
// icon's pixmap is never larger than asked for).
class SizedIconEngine : public QIconEngine {
public:
    struct Picture {
        int pixels; // width and height: the pictures are square
        QString file;
    };

    // The pictures in any order; the files are not opened here.
    explicit SizedIconEngine(std::vector<Picture> pictures, int listedUpTo = INT_MAX);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;
    bool isNull() override;

    // How many of the pictures have been decoded at least once so far.
    int DecodedCount() const;

private:
    struct Entry {
        int pixels;
        QString file;
        bool tried = false; // decoded at least once
    };

    // The picture that serves a request of this size: the smallest at least as large, else
    // the largest. Null when there are none.
    Entry* Serving(const QSize& size);
    // The picture decoded from its file now; null when it cannot be read.
    static QPixmap Decoded(Entry& e);

    std::vector<Entry> entries_; // by size, smallest first
    int listedUpTo_;
};
