#include "pictures/GifPicture.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The toolkit draws indices past the colour table, and the index just after it, as this.
constexpr QRgb kClear = 0x00ffffff;
constexpr int kMaxCodes = 4096;

int Le16(const unsigned char* p) {
    return p[0] | (p[1] << 8);
}

// Skips a chain of data sub-blocks ending with an empty one; false when it runs past the end.
bool SkipSubBlocks(const unsigned char* bytes, size_t size, size_t& at) {
    for (;;) {
        if (at >= size)
            return false;
        const size_t n = bytes[at++];
        if (n == 0)
            return true;
        if (n > size - at)
            return false;
        at += n;
    }
}

// The order in which the rows of the frame arrive, and where each one is drawn.
class Rows {
public:
    Rows(const GifLayout& l, QImage& image)
        : l_(l), bits_(image.bits()), stride_(image.bytesPerLine()), y_(l.top) {
        visibleRight_ = l.left < l.screenWidth ? std::min(l.left + l.width, l.screenWidth) : l.left;
        Point();
    }
    // The pixels of the current row, or null when it lies below the screen.
    QRgb* Line() const { return line_; }
    int VisibleRight() const { return visibleRight_; }
    // Moves to the next row; false when the frame has no more rows.
    bool Next() {
        if (++done_ == l_.height)
            return false;
        if (!l_.interlaced) {
            ++y_;
        } else {
            // Passes: every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
            static constexpr int kStep[4] = {8, 8, 4, 2};
            static constexpr int kStart[4] = {0, 4, 2, 1};
            y_ += kStep[pass_];
            while (y_ >= l_.top + l_.height) {
                if (++pass_ == 4)
                    return false;
                y_ = l_.top + kStart[pass_];
            }
        }
        Point();
        return true;
    }

private:
    void Point() {
        line_ = y_ < l_.screenHeight && l_.left < l_.screenWidth
                    ? reinterpret_cast<QRgb*>(bits_ + qsizetype(y_) * stride_)
                    : nullptr;
    }
    const GifLayout& l_;
    unsigned char* bits_;
    qsizetype stride_;
    int y_;
    int done_ = 0;
    int pass_ = 0;
    int visibleRight_ = 0;
    QRgb* line_ = nullptr;
};

// Gathers the data sub-blocks starting at at into one run of bytes, followed by four zero
// bytes so that codes can be read 32 bits at a time. False when the chain runs past the end.
bool GatherSubBlocks(const unsigned char* bytes, size_t size, size_t at,
                     std::vector<unsigned char>& data) {
    data.reserve(size - at + 4);
    for (;;) {
        if (at >= size)
            return false;
        const size_t n = bytes[at++];
        if (n == 0)
            break;
        if (n > size - at)
            return false;
        data.insert(data.end(), bytes + at, bytes + at + n);
        at += n;
    }
    data.insert(data.end(), 4, 0);
    return true;
}

// Moves the rows of an interlaced frame, decoded in the order they arrive, to where they are
// drawn, in place: each row is moved once, along the cycles of the interlace order.
void Deinterlace(QImage& image) {
    const int h = image.height();
    std::vector<int> from(static_cast<size_t>(h)); // the arrival index of the row drawn at each y
    int arrival = 0;
    static constexpr int kStep[4] = {8, 8, 4, 2};
    static constexpr int kStart[4] = {0, 4, 2, 1};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < h; y += kStep[pass])
            from[size_t(y)] = arrival++;
    const qsizetype bytes = image.bytesPerLine();
    std::vector<unsigned char> held(static_cast<size_t>(bytes));
    std::vector<bool> placed(static_cast<size_t>(h));
    for (int start = 0; start < h; ++start) {
        if (placed[size_t(start)] || from[size_t(start)] == start)
            continue;
        std::memcpy(held.data(), image.scanLine(start), size_t(bytes));
        int y = start;
        while (from[size_t(y)] != start) {
            std::memcpy(image.scanLine(y), image.constScanLine(from[size_t(y)]), size_t(bytes));
            placed[size_t(y)] = true;
            y = from[size_t(y)];
        }
        std::memcpy(image.scanLine(y), held.data(), size_t(bytes));
        placed[size_t(y)] = true;
    }
}

// Decodes a frame that is exactly the screen, as 32-bit pixels (QRgb) or as its colour indices
// (unsigned char). The pixels are written in the order they arrive, one run through the image,
// so every code's string is a run of pixels already written: a code is the position and length
// of that run, and its string is copied from there. An interlaced frame's rows are then moved
// into place.
template <typename Pixel>
bool DecodeCovered(const unsigned char* bytes, size_t size, const GifLayout& l, QImage& image) {
    std::vector<unsigned char> data;
    if (!GatherSubBlocks(bytes, size, l.dataOffset, data))
        return false;
    const size_t bitCount = (data.size() - 4) * 8;
    Pixel* const begin = reinterpret_cast<Pixel*>(image.bits());
    Pixel* const end = begin + size_t(l.width) * size_t(l.height);
    const auto pixel = [colours = l.colours](int index) {
        if constexpr (sizeof(Pixel) == 1) {
            (void)colours; // indices are written as they are
            return static_cast<Pixel>(index);
        } else {
            return colours[index];
        }
    };

    uint32_t start[kMaxCodes]; // of each code's run, in pixels from the first
    uint16_t length[kMaxCodes];
    const int clear = 1 << l.minCodeSize;
    const int stop = clear + 1;
    int codeSize = l.minCodeSize + 1;
    int next = clear + 2;
    int limit = clear * 2;
    bool haveOld = false;
    uint32_t oldStart = 0;
    uint32_t oldLength = 0;
    Pixel* out = begin;
    size_t bit = 0;
    while (bit + size_t(codeSize) <= bitCount) {
        const uint32_t word = qFromLittleEndian<quint32>(data.data() + (bit >> 3));
        const int code = int((word >> (bit & 7)) & ((1u << codeSize) - 1));
        bit += size_t(codeSize);
        if (code == clear) {
            codeSize = l.minCodeSize + 1;
            next = clear + 2;
            limit = clear * 2;
            haveOld = false;
            continue;
        }
        if (code == stop)
            break;
        if (out == end)
            return false; // more pixels than the frame holds
        Pixel* const run = out;
        if (!haveOld) {
            if (code >= clear)
                return false;
            *out++ = pixel(code);
        } else {
            if (code > next || (code == next && next == kMaxCodes))
                return false;
            if (next < kMaxCodes) {
                // The new code is the last string followed by this one's first pixel, which
                // is where this string is about to be written: the run goes on in place.
                start[next] = oldStart;
                length[next] = static_cast<uint16_t>(oldLength + 1);
                if (++next >= limit && limit < kMaxCodes) {
                    limit *= 2;
                    ++codeSize;
                }
            }
            if (code < clear) {
                *out++ = pixel(code);
            } else {
                const size_t n = length[code];
                if (n > size_t(end - out))
                    return false;
                // Forwards, one pixel at a time: the string of a code made just now ends
                // with its own first pixel.
                const Pixel* from = begin + start[code];
                for (size_t i = 0; i < n; ++i)
                    out[i] = from[i];
                out += n;
            }
        }
        haveOld = true;
        oldStart = uint32_t(run - begin);
        oldLength = uint32_t(out - run);
    }
    if (out != end)
        return false;
    if (l.interlaced)
        Deinterlace(image);
    return true;
}

} // namespace

bool ReadGifLayout(const unsigned char* bytes, size_t size, int maxSide, GifLayout& layout) {
    layout = GifLayout{};
    if (size < 13 || (std::memcmp(bytes, "GIF87a", 6) != 0 && std::memcmp(bytes, "GIF89a", 6) != 0))
        return false;
    const int sw = Le16(bytes + 6);
    const int sh = Le16(bytes + 8);
    const int flags = bytes[10];
    const bool global = flags & 0x80;
    const int globalCount = 2 << (flags & 7);
    const int background = bytes[11];
    if (sw <= 0 || sh <= 0 || sw > maxSide || sh > maxSide)
        return false;
    size_t at = 13;
    const unsigned char* globalTable = nullptr;
    if (global) {
        if (size_t(3) * globalCount > size - at)
            return false;
        globalTable = bytes + at;
        at += size_t(3) * globalCount;
    }
    int transparent = -1;
    for (;;) {
        if (at >= size)
            return false;
        const unsigned char introducer = bytes[at++];
        if (introducer == 0x2c)
            break;
        if (introducer != 0x21 || at >= size)
            return false;
        const unsigned char label = bytes[at++];
        if (label == 0xf9) {
            // Graphic control: a block of 4 bytes, whose last is the transparent index.
            if (size - at < 6 || bytes[at] != 4)
                return false;
            transparent = (bytes[at + 1] & 1) ? bytes[at + 4] : -1;
            at += 5;
        }
        if (!SkipSubBlocks(bytes, size, at))
            return false;
    }
    if (size - at < 9)
        return false;
    const unsigned char* d = bytes + at;
    at += 9;
    const int left = Le16(d), top = Le16(d + 2), width = Le16(d + 4), height = Le16(d + 6);
    const bool local = d[8] & 0x80;
    const bool interlaced = d[8] & 0x40;
    const int localCount = local ? 2 << (d[8] & 7) : 0;
    const bool fullSize = left == 0 && top == 0 && width >= sw && height >= sh;
    if (width == 0 || height == 0)
        return false;
    // The toolkit's size scan takes the frame's size for a screen far larger than the frame.
    if (sw / 10 > std::max(width, 200) || sh / 10 > std::max(height, 200))
        return false;
    // The toolkit fills a partly covered screen from a local table it has not read yet, and
    // draws interlaced frames that are short or run past the screen in their own way.
    if (local && !fullSize)
        return false;
    if (interlaced && (height < 5 || top + height > sh))
        return false;
    const unsigned char* table = globalTable;
    int count = globalCount;
    if (local) {
        if (size_t(3) * localCount > size - at)
            return false;
        table = bytes + at;
        count = localCount;
        at += size_t(3) * localCount;
    }
    if (!table || at >= size)
        return false;
    const int minCodeSize = bytes[at++];
    if (minCodeSize < 2 || minCodeSize > 8)
        return false;

    for (int i = 0; i < 256; ++i) {
        QRgb c = kClear;
        if (i < count) {
            c = qRgb(table[3 * i], table[3 * i + 1], table[3 * i + 2]);
            if (i == transparent)
                c &= kClear;
        }
        layout.colours[i] = c;
    }
    layout.screenWidth = sw;
    layout.screenHeight = sh;
    layout.left = left;
    layout.top = top;
    layout.width = width;
    layout.height = height;
    layout.interlaced = interlaced;
    layout.transparent = transparent;
    layout.minCodeSize = minCodeSize;
    layout.dataOffset = at;
    layout.covered = fullSize;
    if (!fullSize) {
        if (transparent >= 0) {
            layout.fillScreen = true;
            layout.fillColour = layout.colours[transparent];
        } else if (global) {
            layout.fillScreen = true;
            layout.fillColour = layout.colours[background];
        }
    }
    return true;
}

bool DecodeGif(const unsigned char* bytes, size_t size, const GifLayout& l, QImage& image,
               bool indexed) {
    const bool covered =
        l.left == 0 && l.top == 0 && l.width == l.screenWidth && l.height == l.screenHeight;
    if (indexed && covered && l.transparent < 0 && l.width % 4 == 0) {
        // Rows of a multiple of four bytes lie end to end, as the run through the image needs.
        image = QImage(l.screenWidth, l.screenHeight, QImage::Format_Indexed8);
        if (image.isNull())
            return false;
        image.setColorTable(QList<QRgb>(l.colours, l.colours + 256));
        if (DecodeCovered<unsigned char>(bytes, size, l, image))
            return true;
        image = QImage();
        return false;
    }
    image = QImage(l.screenWidth, l.screenHeight,
                   l.transparent >= 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return false;
    // A frame that covers the screen writes every pixel. Else the fill is written as it is
    // (QImage::fill would make it opaque in an RGB32 image).
    const QRgb fill = l.fillScreen ? l.fillColour : 0;
    for (int y = 0; !l.covered && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::fill(line, line + image.width(), fill);
    }
    const auto fail = [&] {
        image = QImage();
        return false;
    };
    if (covered && image.bytesPerLine() == qsizetype(l.width) * qsizetype(sizeof(QRgb)))
        return DecodeCovered<QRgb>(bytes, size, l, image) || fail();

    // The code table: each code's string is its prefix's string followed by its last index.
    uint16_t prefix[kMaxCodes];
    unsigned char last[kMaxCodes];
    unsigned char first[kMaxCodes];
    uint16_t length[kMaxCodes];
    unsigned char spill[kMaxCodes];
    const int clear = 1 << l.minCodeSize;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        prefix[i] = 0;
        last[i] = first[i] = static_cast<unsigned char>(i);
        length[i] = 1;
    }
    int codeSize = l.minCodeSize + 1;
    int next = clear + 2;
    int limit = clear * 2;
    int old = -1;

    // The bit reader runs over the sub-blocks.
    size_t at = l.dataOffset;
    size_t blockEnd = at;
    uint32_t accum = 0;
    int bits = 0;
    bool dataEnded = false;

    Rows rows(l, image);
    int x = l.left;
    const int frameRight = l.left + l.width;
    bool framePainted = false;
    const QRgb* colours = l.colours;

    for (;;) {
        while (bits < codeSize) {
            if (at == blockEnd) {
                if (at >= size)
                    return fail();
                const size_t n = bytes[at++];
                if (n == 0) {
                    dataEnded = true;
                    break;
                }
                if (n > size - at)
                    return fail();
                blockEnd = at + n;
            }
            accum |= uint32_t(bytes[at++]) << bits;
            bits += 8;
        }
        if (dataEnded)
            break;
        const int code = int(accum & ((1u << codeSize) - 1));
        accum >>= codeSize;
        bits -= codeSize;

        if (code == clear) {
            codeSize = l.minCodeSize + 1;
            next = clear + 2;
            limit = clear * 2;
            old = -1;
            continue;
        }
        if (code == end) {
            // The rest of the data is not read; its sub-blocks must still end.
            if (!SkipSubBlocks(bytes, size, blockEnd))
                return fail();
            dataEnded = true;
            break;
        }
        if (framePainted)
            return fail(); // more pixels than the frame holds
        int run;           // the string's code
        int tail = -1;     // for a code not yet in the table: the index after old's string
        if (old < 0) {
            if (code >= clear)
                return fail();
            run = code;
        } else if (code < next) {
            run = code;
        } else if (code == next && next < kMaxCodes) {
            run = old;
            tail = first[old];
        } else {
            return fail();
        }
        const int total = length[run] + (tail >= 0 ? 1 : 0);
        if (old >= 0 && next < kMaxCodes) {
            prefix[next] = static_cast<uint16_t>(old);
            last[next] = first[tail >= 0 ? old : code];
            first[next] = first[old];
            length[next] = static_cast<uint16_t>(length[old] + 1);
            if (++next >= limit && limit < kMaxCodes) {
                limit *= 2;
                ++codeSize;
            }
        }
        old = code;

        QRgb* line = rows.Line();
        if (line && x + total <= rows.VisibleRight()) {
            // The whole string lands on this row: write it from its end.
            QRgb* p = line + x + total;
            if (tail >= 0)
                *--p = colours[tail];
            for (int c = run;; c = prefix[c]) {
                *--p = colours[last[c]];
                if (length[c] == 1)
                    break;
            }
            x += total;
            if (x == frameRight) {
                x = l.left;
                framePainted = !rows.Next();
            }
            continue;
        }
        // Spread over rows, or partly outside the screen: one index at a time.
        int n = total;
        if (tail >= 0)
            spill[--n] = static_cast<unsigned char>(tail);
        for (int c = run; n > 0; c = prefix[c])
            spill[--n] = last[c];
        for (int i = 0; i < total; ++i) {
            if (framePainted)
                return fail();
            if (line && x < rows.VisibleRight())
                line[x] = colours[spill[i]];
            if (++x == frameRight) {
                x = l.left;
                if (rows.Next())
                    line = rows.Line();
                else
                    framePainted = true;
            }
        }
    }
    if (!framePainted)
        return fail();
    return true;
}
