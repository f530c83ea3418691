#include "pictures/BackgroundPicture.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// A 640 × 480 picture of `colours` different pixels in stripes and blocks, each pixel's 32 bits
// as given (an RGB32 image may hold any top byte; a GIF's fill can leave it 0).
QImage Picture(int colours, QImage::Format format = QImage::Format_RGB32) {
    QImage image(640, 480, format);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = (x / 7 + y / 5 * 13) % colours;
            line[x] = (n % 3 == 0 ? 0x00000000u : 0xff000000u) | uint32_t(n * 0x010307u);
        }
    }
    return image;
}

TEST(BackgroundPictureTest, OpaquePicturesOfUpTo256DifferentPixelsAreHeldAsIndices) {
    struct Case {
        int colours;
        QImage::Format format;
        bool indexed;
    };
    const Case cases[] = {{1, QImage::Format_RGB32, true},
                          {256, QImage::Format_RGB32, true},
                          {257, QImage::Format_RGB32, false},
                          {2, QImage::Format_ARGB32, false},
                          {2, QImage::Format_ARGB32_Premultiplied, false}};
    for (const Case& c : cases) {
        const QImage image = Picture(c.colours, c.format);
        const QImage indexed = IndexedCopy(image);
        EXPECT_EQ(!indexed.isNull(), c.indexed) << c.colours;
        BackgroundPicture picture;
        picture.Set(image);
        EXPECT_FALSE(picture.IsNull());
        EXPECT_EQ(picture.IsIndexed(), c.indexed) << c.colours;
        if (indexed.isNull())
            continue;
        // Each pixel's 32 bits come back as they were.
        ASSERT_EQ(indexed.size(), image.size());
        const QList<QRgb> table = indexed.colorTable();
        EXPECT_EQ(table.size(), c.colours);
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(table[indexed.pixelIndex(x, y)], line[x]) << x << "," << y;
        }
    }
    EXPECT_TRUE(IndexedCopy(QImage()).isNull());
    BackgroundPicture none;
    none.Set(QImage());
    EXPECT_TRUE(none.IsNull());
}

// Drawn as indices or as it was read, the exposed part of the picture is drawn exactly as the
// toolkit draws the picture itself there, and nothing outside the exposed region is touched:
// also at a scale that puts the edges of the picture's rows between device pixels (at 1.25 a
// strip of rows that ended at row 350, device row 437.5, left a line of the colour beneath).
TEST(BackgroundPictureTest, TheExposedRegionIsDrawnAsThePictureItself) {
    const QRegion regions[] = {
        QRegion(0, 0, 640, 480),
        QRegion(10, 20, 1, 1),
        QRegion(100, 50, 300, 200) + QRegion(5, 400, 630, 70) + QRegion(600, 0, 40, 10),
        QRegion(500, 400, 300, 300), // reaches beyond the picture
        QRegion(0, 0, 640, 350) + QRegion(0, 350, 215, 130) + QRegion(441, 350, 199, 130),
    };
    for (qreal scale : {1.0, 1.25, 1.5, 1.75, 2.0})
        for (int colours : {200, 300}) {
            const QImage image = Picture(colours);
            BackgroundPicture picture;
            picture.Set(image);
            EXPECT_EQ(picture.IsIndexed(), colours <= 256);
            for (const QRegion& region : regions) {
                QImage expected(qCeil(700 * scale), qCeil(520 * scale), QImage::Format_RGB32);
                expected.setDevicePixelRatio(scale);
                expected.fill(Qt::magenta);
                QImage drawn = expected;
                {
                    QPainter p(&expected);
                    p.setClipRegion(region);
                    p.drawImage(0, 0, image);
                }
                {
                    QPainter p(&drawn);
                    p.setClipRegion(region);
                    picture.Draw(p, region);
                }
                ASSERT_EQ(drawn, expected)
                    << scale << " " << colours << " " << region.boundingRect().x();
            }
        }
}

// A picture that comes as colour indices is held as it is and drawn as its 32-bit pixels,
// entries with any top byte included.
TEST(BackgroundPictureTest, APictureOfIndicesIsHeldAsItIs) {
    const QImage image = Picture(256);
    QImage indices = IndexedCopy(image);
    ASSERT_FALSE(indices.isNull());
    BackgroundPicture picture;
    picture.Set(indices);
    EXPECT_TRUE(picture.IsIndexed());
    QImage expected(640, 480, QImage::Format_RGB32);
    QImage drawn = expected;
    {
        QPainter p(&expected);
        p.drawImage(0, 0, image);
    }
    {
        QPainter p(&drawn);
        picture.Draw(p, QRegion(0, 0, 640, 480));
    }
    EXPECT_EQ(drawn, expected);
}

// Only a picture that hides everything beneath it over the whole area lets the window skip
// its colour there.
TEST(BackgroundPictureTest, APictureCoversTheAreaOnlyWhenOpaqueAndLargeEnough) {
    struct Case {
        const char* name;
        QImage image;
        QSize area;
        bool covers;
    };
    const Case cases[] = {
        {"indices, the same size", Picture(200), QSize(640, 480), true},
        {"indices, a smaller area", Picture(200), QSize(320, 200), true},
        {"indices, a wider area", Picture(200), QSize(641, 480), false},
        {"32-bit opaque, the same size", Picture(300), QSize(640, 480), true},
        {"32-bit opaque, a taller area", Picture(300), QSize(640, 481), false},
        {"with transparency", Picture(2, QImage::Format_ARGB32), QSize(640, 480), false},
        {"none", QImage(), QSize(640, 480), false},
    };
    for (const Case& c : cases) {
        BackgroundPicture picture;
        picture.Set(c.image);
        EXPECT_EQ(picture.CoversOpaquely(c.area), c.covers) << c.name;
    }
}

} // namespace
