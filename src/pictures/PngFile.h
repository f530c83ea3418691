#pragma once

#include <QImage>
#include <QString>

// Reads a PNG file (such as one of the program's own compiled-in pictures) with the toolkit's
// built-in PNG reader. The format is named and never guessed: a reader left to find it asks
// every image format plugin installed whether it reads the file, which loads each plugin and
// the libraries it needs into the process. A null image when the file cannot be read as PNG.
QImage ReadPngFile(const QString& file);
