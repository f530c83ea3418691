#pragma once

#include <QIconEngine>
#include <QPixmap>
#include <QString>
#include <climits>
#include <vector>

// An icon drawn in a few fixed sizes, each from its own picture file, where a picture is read
// and decoded only when a size that needs it is first asked for. A window icon is offered in
// many sizes and most platforms ask for one or two of them, so start-up pays for none.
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

    // How many pictures have been decoded so far.
    int DecodedCount() const;

private:
    struct Entry {
        int pixels;
        QString file;
        QPixmap decoded; // null until first needed
        bool tried = false;
    };

    // The picture that serves a request of this size: the smallest at least as large, else
    // the largest. Null when there are none.
    Entry* Serving(const QSize& size);
    const QPixmap& Decoded(Entry& e);

    std::vector<Entry> entries_; // by size, smallest first
    int listedUpTo_;
};
