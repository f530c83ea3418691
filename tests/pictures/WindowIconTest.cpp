/*
 * Checks how an icon engine picks, scales and reads picture files, both through QIcon and by
 * calling the engine directly. The tests build ThreePictures, which writes one-colour PNG files to
 * a temporary folder, and pass its list of sizes and paths to a new engine. The colour of a
 * returned pixel then shows which file served a request, and DecodedCount shows whether a file had
 * to be read. Some tests overwrite or delete a file between requests, so the folder has to last as
 * long as the engine.
 */
#include "pictures/SizedIconEngine.h"
#include "support/TempDir.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Pixmaps hold premultiplied pixels: both sides are compared in that form.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Square pictures of 16, 32 and 64 pixels, each of its own colour, so that a pixmap tells
// which file it came from.
struct ThreePictures {
    TempDir dir;
    std::vector<SizedIconEngine::Picture> pictures;
    ThreePictures() {
        // The order is deliberately not by size: pictures[0] is 64, pictures[1] is 16 and
        // pictures[2] is 32. The tests index the list by these positions, and the sorted sizes
        // they expect cannot come from the input order.
        for (int size : {64, 16, 32}) {
            QImage image(size, size, QImage::Format_ARGB32);
            image.fill(ColourOf(size));
            const QString file = QString::fromStdString((dir / (std::to_string(size) + ".png")));
            EXPECT_TRUE(image.save(file));
            pictures.push_back({size, file});
        }
    }
    static QColor ColourOf(int size) {
        return size == 16 ? Qt::red : size == 32 ? Qt::green : Qt::blue;
    }
};

TEST(WindowIconTest, EachRequestIsServedFromTheSmallestPictureAtLeastAsLarge) {
    ThreePictures three;
    // QIcon takes ownership of the engine, so nothing here deletes it.
    QIcon icon(new SizedIconEngine(three.pictures));
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}}));
    struct Case {
        int asked;
        int given;
        int from;
    };
    // 17 is one too large for the 16 picture, so the 32 one is scaled down to 17. 256 is beyond
    // them all and gets the 64 picture at its own size, not enlarged.
    const Case cases[] = {{8, 8, 16},   {16, 16, 16}, {17, 17, 32}, {32, 32, 32},
                          {48, 48, 64}, {64, 64, 64}, {256, 64, 64}};
    for (const Case& c : cases) {
        const QImage image = Argb(icon.pixmap(QSize(c.asked, c.asked)).toImage());
        EXPECT_EQ(image.size(), QSize(c.given, c.given)) << c.asked;
        EXPECT_EQ(icon.actualSize(QSize(c.asked, c.asked)), QSize(c.given, c.given)) << c.asked;
        EXPECT_EQ(QColor(image.pixel(c.given / 2, c.given / 2)), ThreePictures::ColourOf(c.from))
            << c.asked;
    }
    // A pixmap of a size a picture has is that picture, pixel for pixel.
    EXPECT_EQ(Argb(icon.pixmap(QSize(32, 32)).toImage()), Argb(QImage(three.pictures[2].file)));
}

TEST(WindowIconTest, PicturesAreDecodedOnlyWhenTheirSizeIsAskedFor) {
    ThreePictures three;
    SizedIconEngine engine(three.pictures);
    EXPECT_EQ(engine.availableSizes(QIcon::Normal, QIcon::Off).size(), 3);
    EXPECT_EQ(engine.actualSize(QSize(20, 20), QIcon::Normal, QIcon::Off), QSize(20, 20));
    EXPECT_EQ(engine.DecodedCount(), 0);
    engine.pixmap(QSize(16, 16), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.DecodedCount(), 1);
    // 12 is served from the 16 picture, which already counted, so the count stays at 1.
    engine.pixmap(QSize(12, 12), QIcon::Normal, QIcon::Off);
    EXPECT_EQ(engine.DecodedCount(), 1);
    // A picture that turns out unreadable gives a null pixmap, not a crash or another size.
    std::filesystem::remove(three.dir / "64.png");
    EXPECT_TRUE(engine.pixmap(QSize(64, 64), QIcon::Normal, QIcon::Off).isNull());
    // The failed read of the 64 picture counts as well.
    EXPECT_EQ(engine.DecodedCount(), 2);
}

TEST(WindowIconTest, EachRequestReadsItsPictureAgainAndKeepsNothing) {
    ThreePictures three;
    QIcon icon(new SizedIconEngine(three.pictures));
    EXPECT_EQ(QColor(icon.pixmap(QSize(16, 16)).toImage().pixel(8, 8)), QColor(Qt::red));
    QImage other(16, 16, QImage::Format_ARGB32);
    other.fill(Qt::yellow);
    ASSERT_TRUE(other.save(three.pictures[1].file));
    EXPECT_EQ(QColor(icon.pixmap(QSize(16, 16)).toImage().pixel(8, 8)), QColor(Qt::yellow));
    std::filesystem::remove(three.dir / "16.png");
    EXPECT_TRUE(icon.pixmap(QSize(16, 16)).isNull());
}

TEST(WindowIconTest, SizesBeyondTheListedOnesAreStillGivenWhenAskedFor) {
    ThreePictures three;
    // The limit of 32 only shortens the list of sizes; the 64 picture can still be served.
    QIcon icon(new SizedIconEngine(three.pictures, 32));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    const QImage large = Argb(icon.pixmap(QSize(64, 64)).toImage());
    EXPECT_EQ(large.size(), QSize(64, 64));
    EXPECT_EQ(QColor(large.pixel(5, 5)), ThreePictures::ColourOf(64));
}

} // namespace
