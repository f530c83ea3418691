/*
 * Checks that the started form's window icon offers exactly seven sizes, 16 to 256 pixels, and
 * that each one matches the icon file of that size in the hicolor folder beside the sample disc.
 */
#include "support/TestDisc.h"

#include <QIcon>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Pixmaps hold premultiplied pixels: both sides are compared in that form.
QImage Argb(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(WindowIconTest, TheWindowOffersTheInstalledIconInEverySize) {
    TestDisc disc;
    disc.WriteIni(IniWithSections({}));
    FormFixture fx;
    fx.Start(disc);
    const QIcon icon = fx.form->windowIcon();
    const QList<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                                {64, 64}, {128, 128}, {256, 256}};
    EXPECT_EQ(icon.availableSizes(), sizes);
    for (const QSize& s : sizes) {
        // One arg call fills both %2 marks: a width of 48 gives hicolor/48x48/apps.
        const QString installed =
            QStringLiteral("%1/data/icons/hicolor/%2x%2/apps/com.quorvane.Resources.png")
                .arg(QString::fromStdString(SampleDiscFolder().parent_path().string()))
                .arg(s.width());
        // A file that fails to load gives a null image, which stops the test here.
        const QImage file(installed);
        ASSERT_FALSE(file.isNull()) << installed.toStdString();
        EXPECT_EQ(Argb(icon.pixmap(s).toImage()), Argb(file)) << s.width();
    }
}

} // namespace
