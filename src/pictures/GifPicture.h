#pragma once

#include <QImage>
#include <QRgb>
#include <cstddef>
#include <cstdint>

// A fast decoder for the first image of a well-formed GIF file, giving the same QImage (format,
// size and every pixel) as the toolkit's GIF reader. It handles only the layouts it reproduces
// exactly; for anything else, or any damage, it says so and the caller uses the toolkit's reader.

// Where the first image of a GIF file lies and how it is drawn; read without any allocation.
struct GifLayout {
    int screenWidth = 0;
    int screenHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int transparent = -1;    // the colour index shown transparent, or -1
    int minCodeSize = 0;     // of the LZW data
    size_t dataOffset = 0;   // of the first data sub-block's size byte
    QRgb colours[256] = {};  // what each index is drawn as
    bool covered = false;    // the frame covers the whole screen
    bool fillScreen = false; // the screen is first filled with fillColour
    QRgb fillColour = 0;
};

// Reads the structure of bytes up to the first image's pixel data. False when it is no GIF file
// this decoder handles exactly (or when either side of the screen exceeds maxSide).
bool ReadGifLayout(const unsigned char* bytes, size_t size, int maxSide, GifLayout& layout);

// Decodes the first image laid out by layout into a screenWidth × screenHeight image. False
// (and a null image) for damaged or unusual pixel data, which the toolkit's reader must handle.
// With indexed, an opaque frame that is the whole screen, of a width that is a multiple of 4,
// comes as its colour indices (Format_Indexed8) with a table of 256 entries, each the 32-bit
// pixel the image has for that index; any other comes as it does without.
bool DecodeGif(const unsigned char* bytes, size_t size, const GifLayout& layout, QImage& image,
               bool indexed = false);
