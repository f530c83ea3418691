/*
 * Decodes a PNG file afresh per call, dropping partial pixels when reading fails.
 */
#include "pictures/PngFile.h"

#include <QImageReader>

QImage ReadPngFile(const QString& file) {
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
