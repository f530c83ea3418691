/*
 * Builds a GIF file in memory from a description of its frames, with the image data compressed by
 * an LZW encoder of its own. WriteGif lays out the header, colour tables and frames; for each
 * frame Lzw turns the pixels into codes, and Codes packs these into bytes. The encoder's table and
 * the code width are tracked apart, since the width follows the decoder, which is one entry
 * behind. Clear code, end code and trailer are written only as the description says.
 */
#include "support/GifWriter.h"

#include <algorithm>
#include <map>

namespace {

void Le16(std::string& out, int v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

// The table-size bits of a colour table of n entries (n padded to a power of two, at least 2).
int SizeBits(size_t n) {
    // 5 colours give 2, a table of 2 << 2 = 8 entries; 256 give 7, the most that fits the three
    // bits of the flags byte.
    int bits = 0;
    while ((size_t{2} << bits) < n)
        ++bits;
    return bits;
}

void Table(std::string& out, const std::vector<uint32_t>& colours) {
    const size_t n = size_t{2} << SizeBits(colours.size());
    for (size_t i = 0; i < n; ++i) {
        // Entries past the given colours are black, because the reader expects the full announced
        // size.
        const uint32_t c = i < colours.size() ? colours[i] : 0;
        out += static_cast<char>((c >> 16) & 0xff);
        out += static_cast<char>((c >> 8) & 0xff);
        out += static_cast<char>(c & 0xff);
    }
}

// Writes codes least significant bit first, with the widths a decoder expects.
class Codes {
public:
    explicit Codes(int minCodeSize) : min_(minCodeSize) { Reset(); }
    void Reset() {
        size_ = min_ + 1;
        next_ = (1 << min_) + 2;
        limit_ = 2 << min_;
        first_ = true;
    }
    // A data code; the decoder adds a table entry for every one after the first since a clear.
    void Data(int code) {
        Put(code);
        // limit_ is 1 << size_. With a minimum size of 2, next_ starts at 6 and the width at 3
        // bits; the third data code brings next_ to 8, so the fourth is written with 4 bits. The
        // width stops growing at 12.
        if (!first_ && next_ < 4096 && ++next_ >= limit_ && limit_ < 4096) {
            limit_ *= 2;
            ++size_;
        }
        first_ = false;
    }
    void Clear() {
        // The clear code still goes out at the old width, as the decoder narrows only after
        // reading it.
        Put(1 << min_);
        Reset();
    }
    void End() { Put((1 << min_) + 1); }
    std::string Bytes() {
        // The last bits are padded with zeros to a whole byte, so this is called once all codes
        // are in.
        if (bits_ > 0)
            out_ += static_cast<char>(accum_ & 0xff);
        bits_ = 0;
        return out_;
    }

private:
    void Put(int code) {
        accum_ |= uint32_t(code) << bits_;
        bits_ += size_;
        while (bits_ >= 8) {
            out_ += static_cast<char>(accum_ & 0xff);
            accum_ >>= 8;
            bits_ -= 8;
        }
    }
    int min_;
    int size_ = 0;
    int next_ = 0;
    int limit_ = 0;
    bool first_ = true;
    uint32_t accum_ = 0;
    int bits_ = 0;
    std::string out_;
};

std::string Lzw(const GifFrame& f, int minCodeSize, const std::vector<uint8_t>& pixels) {
    Codes codes(minCodeSize);
    const int clear = 1 << minCodeSize;
    std::map<uint32_t, int> table;
    int next = clear + 2;
    if (f.startWithClear)
        codes.Clear();
    if (!pixels.empty()) {
        int current = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            // A key is the code of the run so far and the pixel after it. A known key lengthens
            // the run; an unknown one writes the run's code and starts again at this pixel.
            const uint32_t key = (uint32_t(current) << 8) | pixels[i];
            const auto found = table.find(key);
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            codes.Data(current);
            // Codes end at 4095. A full table is either cleared or kept as it is for the rest of
            // the frame.
            if (next < 4096) {
                table[key] = next++;
            } else if (f.full == GifFrame::Full::Clear) {
                codes.Clear();
                table.clear();
                next = clear + 2;
            }
            current = pixels[i];
        }
        codes.Data(current);
    }
    if (f.endCode)
        codes.End();
    return codes.Bytes();
}

// For a height of 10 the rows come as 0 8, 4, 2 6, 1 3 5 7 9. The pixels must hold width times
// height entries.
std::vector<uint8_t> InterlacedRows(const GifFrame& f) {
    std::vector<uint8_t> out;
    const int start[4] = {0, 4, 2, 1};
    const int step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < f.height; y += step[pass])
            out.insert(out.end(), f.pixels.begin() + size_t(y) * f.width,
                       f.pixels.begin() + size_t(y + 1) * f.width);
    return out;
}

} // namespace

std::string WriteGif(const GifFile& gif) {
    std::string out = gif.version;
    Le16(out, gif.width);
    Le16(out, gif.height);
    const bool global = !gif.globalColours.empty();
    out += static_cast<char>(global ? 0x80 | 0x70 | SizeBits(gif.globalColours.size()) : 0);
    out += static_cast<char>(gif.background);
    out += '\0';
    if (global)
        Table(out, gif.globalColours);
    out += gif.extensionsBefore;
    for (const GifFrame& f : gif.frames) {
        if (f.transparent >= 0 || f.control) {
            // Graphic control extension: four bytes with the transparency flag, a delay of 10
            // hundredths of a second and the transparent index, then a terminator.
            out += std::string("\x21\xf9\x04", 3);
            out += static_cast<char>(f.transparent >= 0 ? 1 : 0);
            Le16(out, 10);
            out += static_cast<char>(f.transparent >= 0 ? f.transparent : 0);
            out += '\0';
        }
        out += '\x2c';
        Le16(out, f.left);
        Le16(out, f.top);
        Le16(out, f.width);
        Le16(out, f.height);
        const bool local = !f.localColours.empty();
        out += static_cast<char>((local ? 0x80 | SizeBits(f.localColours.size()) : 0) |
                                 (f.interlaced ? 0x40 : 0));
        if (local)
            Table(out, f.localColours);
        const size_t colours = local ? f.localColours.size() : gif.globalColours.size();
        // A size of 0 in the frame means it is derived: 16 colours give 4, and 2 colours give 2,
        // the least the format allows.
        const int min = f.minCodeSize ? f.minCodeSize : std::max(2, SizeBits(colours) + 1);
        out += static_cast<char>(min);
        const std::string data = Lzw(f, min, f.interlaced ? InterlacedRows(f) : f.pixels);
        // subBlock must be 1 to 255, since each length is one byte and 0 ends the data. With 255,
        // 300 bytes become blocks of 255 and 45.
        for (size_t at = 0; at < data.size(); at += size_t(f.subBlock)) {
            const size_t n = std::min(data.size() - at, size_t(f.subBlock));
            out += static_cast<char>(n);
            out += data.substr(at, n);
        }
        out += '\0';
    }
    if (gif.trailer)
        out += ';';
    return out;
}
