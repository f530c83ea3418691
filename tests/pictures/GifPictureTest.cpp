/*
 * Checks the fast GIF decoder against the toolkit's image reader, which serves as the reference:
 * what the fast way takes must match the toolkit's image, and what it refuses must leave no image
 * behind. Cases() builds named GIF descriptions, WriteGif turns them into bytes, and
 * AgreesWithToolkit runs both decoders over those bytes and compares the results. The truncation
 * and budget tests find their cases by name and the damage test picks them by screen size, so
 * renaming or resizing a case reaches those tests too. ReadPicture is tried on files as well, with
 * its use of a PictureBudget.
 */
#include "pictures/GifPicture.h"
#include "pictures/PictureFile.h"
#include "support/GifWriter.h"
#include "support/TempDir.h"
#include "support/TestDisc.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

namespace {

// What the toolkit's reader makes of bytes, read as the picture files are read.
struct Toolkit {
    // Null when the toolkit cannot decode the bytes.
    QImage image;
    QSize declared;
};
Toolkit ToolkitRead(const std::string& bytes) {
    // The length is passed explicitly because GIF data contains zero bytes. The buffer reads from
    // this array, so the array has to live until the read is done.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The limit is in megabytes; an image that needs more comes back null instead of being
    // allocated.
    reader.setAllocationLimit(64);
    Toolkit t;
    // Asked before read(), so that it is the size stated ahead of decoding and not one taken from
    // the finished image.
    t.declared = reader.size();
    t.image = reader.read();
    return t;
}

// The fast decoder's image, or a null one when it leaves the bytes to the toolkit.
QImage FastRead(const std::string& bytes, GifLayout* layoutOut = nullptr, bool indexed = false) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    GifLayout layout;
    // A refusal here leaves the caller's layout untouched; a refusal by DecodeGif below comes
    // after it was filled in.
    if (!ReadGifLayout(data, bytes.size(), kMaxPictureSide, layout))
        return {};
    if (layoutOut)
        *layoutOut = layout;
    QImage image;
    // A failed decode must leave the image null, or a caller could take a half-drawn picture for a
    // finished one.
    if (!DecodeGif(data, bytes.size(), layout, image, indexed)) {
        EXPECT_TRUE(image.isNull());
        return {};
    }
    return image;
}

// Same format, size and bytes of every pixel (the unused alpha byte of RGB32 too).
::testing::AssertionResult SameImage(const QImage& a, const QImage& b) {
    // The format is compared first because the loop below reads each pixel as 32 bits. Callers
    // therefore pass 32-bit images and expand colour indices beforehand.
    if (a.format() != b.format())
        return ::testing::AssertionFailure() << "format " << a.format() << " vs " << b.format();
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "size " << a.width() << "x" << a.height() << " vs "
                                             << b.width() << "x" << b.height();
    if (a.dotsPerMeterX() != b.dotsPerMeterX() || a.dotsPerMeterY() != b.dotsPerMeterY() ||
        a.devicePixelRatio() != b.devicePixelRatio() || a.colorSpace() != b.colorSpace())
        return ::testing::AssertionFailure() << "resolution or colour space differs";
    // Compared by hand because QImage's own comparison ignores the top byte of RGB32 pixels, which
    // has to match here as well.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const auto pa = reinterpret_cast<const uint32_t*>(a.constScanLine(y))[x];
            const auto pb = reinterpret_cast<const uint32_t*>(b.constScanLine(y))[x];
            if (pa != pb)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") " << std::hex << pa << " vs " << pb;
        }
    return ::testing::AssertionSuccess();
}

// Whenever the fast decoder takes the bytes, its image is the toolkit's, and the size the
// toolkit declares before decoding is the screen the fast decoder takes room for.
::testing::AssertionResult AgreesWithToolkit(const std::string& bytes, bool* taken = nullptr) {
    GifLayout layout;
    const QImage fast = FastRead(bytes, &layout);
    if (taken)
        *taken = !fast.isNull();
    // Bytes left to the toolkit count as agreement. A test that needs the fast way to be used must
    // look at taken as well.
    if (fast.isNull())
        return ::testing::AssertionSuccess();
    const Toolkit t = ToolkitRead(bytes);
    if (t.image.isNull())
        return ::testing::AssertionFailure() << "the toolkit decodes no image";
    if (t.declared != QSize(layout.screenWidth, layout.screenHeight))
        return ::testing::AssertionFailure() << "declared size differs";
    if (auto same = SameImage(fast, t.image); !same)
        return same;
    // Asked for colour indices, an opaque frame that is the whole screen, of a width that is a
    // multiple of four, comes so; its table gives back every pixel's 32 bits.
    const QImage indexed = FastRead(bytes, nullptr, true);
    // For example, an opaque 24 × 17 frame filling its screen comes as indices, while the same
    // frame 23 wide comes as 32-bit pixels, since 23 % 4 is 3.
    const bool byIndex = layout.transparent < 0 && layout.left == 0 && layout.top == 0 &&
                         layout.width == layout.screenWidth &&
                         layout.height == layout.screenHeight && layout.width % 4 == 0;
    if (indexed.isNull())
        return ::testing::AssertionFailure() << "no image when asked for indices";
    // Checked both ways: indices where they are not due fail just as missing ones do.
    if ((indexed.format() == QImage::Format_Indexed8) != byIndex)
        return ::testing::AssertionFailure() << "indices " << (byIndex ? "not " : "") << "given";
    if (!byIndex)
        return SameImage(indexed, t.image);
    const QList<QRgb> table = indexed.colorTable();
    // The table is full even for a GIF of two colours, so that each possible index byte has an
    // entry, including indices past the file's own table.
    if (table.size() != 256)
        return ::testing::AssertionFailure() << "a colour table of " << table.size();
    QImage expanded(indexed.size(), QImage::Format_RGB32);
    // SameImage compares the resolution too, and a new image starts with the default one, so it is
    // copied over from the indexed image.
    expanded.setDotsPerMeterX(indexed.dotsPerMeterX());
    expanded.setDotsPerMeterY(indexed.dotsPerMeterY());
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            reinterpret_cast<QRgb*>(expanded.scanLine(y))[x] = table[indexed.pixelIndex(x, y)];
    return SameImage(expanded, t.image);
}

// The same seed gives the same pixels on each platform, as the standard fixes this generator's
// sequence. Up to 256 colours fit the byte.
std::vector<uint8_t> Noise(size_t n, int colours, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> p(n);
    for (auto& v : p)
        v = static_cast<uint8_t>(random() % unsigned(colours));
    return p;
}

// A picture with long runs and some noise, as drawn buttons have.
std::vector<uint8_t> Drawing(int w, int h, int colours) {
    std::vector<uint8_t> p(size_t(w) * h);
    // With 4 colours, the pixel at x 10, y 3 is (3 + 1 * 5 + 30 % 7) % 4 = 10 % 4 = 2. The
    // division of x by 3 makes the runs and the product term breaks them up.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[size_t(y) * w + x] =
                static_cast<uint8_t>(((x / 3) + (y / 2) * 5 + (x * y) % 7) % colours);
    return p;
}

// Colours are 0xRRGGBB with the top byte 0; entry 1 is 0x3562e2. The red parts alone differ for up
// to 256 entries, because 53 is odd, so a wrong index within the table shows up as a wrong colour.
std::vector<uint32_t> Palette(int n) {
    std::vector<uint32_t> c(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        c[size_t(i)] = uint32_t((i * 53) & 0xff) << 16 | uint32_t((i * 91 + 7) & 0xff) << 8 |
                       uint32_t((255 - i * 29) & 0xff);
    return c;
}

// One frame that fills the screen, with indices below the number of colours. Fields not set here
// keep the writer's defaults.
GifFile Simple(int w, int h, int colours) {
    GifFile g;
    g.width = w;
    g.height = h;
    g.globalColours = Palette(colours);
    GifFrame f;
    f.width = w;
    f.height = h;
    f.pixels = Drawing(w, h, colours);
    g.frames.push_back(f);
    return g;
}

struct Case {
    const char* name;
    GifFile gif;
    bool fast; // whether the fast decoder takes it
};

// Each case made with add starts from a fresh 23 × 17 picture of 4 colours and changes only what
// its name says. The width is deliberately no multiple of four unless a case sets it, so these
// come as 32-bit pixels.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    const auto add = [&](const char* name, bool fast, auto change) {
        GifFile g = Simple(23, 17, 4);
        change(g);
        cases.push_back({name, g, fast});
    };
    add("opaque, 2-bit code size", true, [](GifFile&) {});
    add("GIF87a", true, [](GifFile& g) { g.version = "GIF87a"; });
    add("two colours", true, [](GifFile& g) {
        g.globalColours = Palette(2);
        g.frames[0].pixels = Drawing(23, 17, 2);
    });
    add("transparent", true, [](GifFile& g) { g.frames[0].transparent = 1; });
    // The pixels use indices 0 to 3, so none of them matches index 9.
    add("transparent index past the table", true, [](GifFile& g) { g.frames[0].transparent = 9; });
    add("a control block without transparency", true,
        [](GifFile& g) { g.frames[0].control = true; });
    add("interlaced", true, [](GifFile& g) { g.frames[0].interlaced = true; });
    add("interlaced and transparent", true, [](GifFile& g) {
        g.frames[0].interlaced = true;
        g.frames[0].transparent = 2;
    });
    add("a width of a multiple of four", true, [](GifFile& g) {
        g.width = g.frames[0].width = 24;
        g.frames[0].pixels = Drawing(24, 17, 4);
    });
    add("a width of a multiple of four, interlaced", true, [](GifFile& g) {
        g.width = g.frames[0].width = 24;
        g.frames[0].pixels = Drawing(24, 17, 4);
        g.frames[0].interlaced = true;
    });
    // A minimum code size of 3 allows indices 0 to 7, while the table has only entries 0 and 1;
    // the other six have no colour in the file.
    add("a width of a multiple of four, indices past the table", true, [](GifFile& g) {
        g.width = g.frames[0].width = 24;
        g.globalColours = Palette(2);
        g.frames[0].minCodeSize = 3;
        g.frames[0].pixels = Drawing(24, 17, 8);
    });
    // The second pass of GIF interlacing starts at row 4, so five rows give it exactly one row.
    // With four rows it would be empty, which is the case listed further down as left to the
    // toolkit.
    add("interlaced, 5 rows", true, [](GifFile& g) {
        g.frames[0].interlaced = true;
        g.height = g.frames[0].height = 5;
        g.frames[0].pixels.resize(23 * 5);
    });
    add("local colour table", true, [](GifFile& g) { g.frames[0].localColours = Palette(8); });
    add("local colour table, no global one", true, [](GifFile& g) {
        g.globalColours.clear();
        g.frames[0].localColours = Palette(4);
    });
    add("indices past the colour table", true, [](GifFile& g) {
        g.globalColours = Palette(2);
        g.frames[0].minCodeSize = 3;
        g.frames[0].pixels = Drawing(23, 17, 8);
    });
    add("indices past the table, transparent", true, [](GifFile& g) {
        g.globalColours = Palette(2);
        g.frames[0].minCodeSize = 3;
        g.frames[0].transparent = 0;
        g.frames[0].pixels = Drawing(23, 17, 8);
    });
    // The 23 × 17 frame covers columns 7 to 29 and rows 5 to 21 of a 40 × 30 screen, leaving a
    // margin on all four sides that must be filled as the toolkit fills it.
    const auto offset = [](GifFile& g) {
        g.width = 40;
        g.height = 30;
        g.background = 2;
        GifFrame& f = g.frames[0];
        f.left = 7;
        f.top = 5;
    };
    add("frame inside the screen, background fill", true, offset);
    add("frame inside the screen, transparent fill", true, [&](GifFile& g) {
        offset(g);
        g.frames[0].transparent = 3;
    });
    add("frame inside, background index past the table", true, [&](GifFile& g) {
        offset(g);
        g.background = 200;
    });
    add("frame inside the screen, interlaced", true, [&](GifFile& g) {
        offset(g);
        g.frames[0].interlaced = true;
    });
    add("frame at the corner, smaller", true, [](GifFile& g) {
        g.width = 30;
        g.height = 20;
    });
    add("frame larger than the screen", true, [](GifFile& g) {
        g.width = 15;
        g.height = 9;
    });
    // Only 10 columns and 8 rows of the frame fall on the screen; the remaining pixels must still
    // be decoded to keep the place in the data.
    add("frame running past the screen's edges", true, [](GifFile& g) {
        g.width = 30;
        g.height = 20;
        g.frames[0].left = 20;
        g.frames[0].top = 12;
    });
    // The frame starts at column 12 of a screen 10 wide, so none of its pixels is visible and the
    // result is fill alone.
    add("frame beside the screen", true, [](GifFile& g) {
        g.width = 10;
        g.height = 10;
        g.frames[0].left = 12;
    });
    add("interlaced, running past the screen's right edge", true, [](GifFile& g) {
        g.width = 30;
        g.height = 20;
        g.frames[0].left = 15;
        g.frames[0].interlaced = true;
    });
    // The screen is 20 rows high so that the 17 rows fit; an interlaced frame running past the
    // bottom is left to the toolkit, as a case below shows.
    add("interlaced, beside the screen", true, [](GifFile& g) {
        g.width = 10;
        g.height = 20;
        g.frames[0].left = 12;
        g.frames[0].interlaced = true;
        g.frames[0].transparent = 1;
    });
    add("no clear code first", true, [](GifFile& g) { g.frames[0].startWithClear = false; });
    add("no end code", true, [](GifFile& g) { g.frames[0].endCode = false; });
    // Blocks this small make codes run across block boundaries often.
    add("sub-blocks of 3 bytes", true, [](GifFile& g) { g.frames[0].subBlock = 3; });
    add("extensions before the image", true, [](GifFile& g) {
        // The lengths 9 and 19 are given because both strings contain zero bytes, at which a plain
        // literal would end. They must be recounted if the bytes change.
        g.extensionsBefore = std::string("\x21\xfe\x05hello\x00", 9) +
                             std::string("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    });
    // The second frame differs in pixels and transparency, so drawing it over the first would
    // show; the toolkit's single read gives the first frame.
    add("two frames", true, [](GifFile& g) {
        GifFrame second = g.frames[0];
        second.pixels = Drawing(23, 17, 3);
        second.transparent = 0;
        g.frames.push_back(second);
    });
    add("no trailer", true, [](GifFile& g) {
        g.trailer = false;
        g.extensionsBefore.clear();
        g.frames[0].subBlock = 200;
    });

    // Left to the toolkit.
    add("interlaced, 4 rows", false, [](GifFile& g) {
        g.frames[0].interlaced = true;
        g.height = g.frames[0].height = 4;
        g.frames[0].pixels.resize(23 * 4);
    });
    add("interlaced, past the screen's bottom", false, [](GifFile& g) {
        g.height = 9;
        g.frames[0].interlaced = true;
    });
    add("code size 1", false, [](GifFile& g) {
        g.globalColours = Palette(2);
        g.frames[0].minCodeSize = 1;
        g.frames[0].pixels = Drawing(23, 17, 2);
    });
    add("code size 9", false, [](GifFile& g) { g.frames[0].minCodeSize = 9; });
    add("local colour table, frame inside the screen", false, [&](GifFile& g) {
        offset(g);
        g.frames[0].localColours = Palette(4);
    });
    add("no colour table", false, [](GifFile& g) { g.globalColours.clear(); });
    add("no screen size", false, [](GifFile& g) { g.width = 0; });
    add("a screen far larger than its frame", false, [](GifFile& g) { g.width = 2500; });
    // The frame needs 23 * 17 = 391 pixels. The layout is in order, so the shortage is noticed
    // only while decoding; the budget test relies on this case by name.
    add("fewer pixels than the frame", false, [](GifFile& g) { g.frames[0].pixels.resize(100); });
    add("more pixels than the frame", false,
        [](GifFile& g) { g.frames[0].pixels.resize(g.frames[0].pixels.size() + 30, 1); });

    // Larger code tables.
    const auto big = [](GifFrame::Full full, int colours) {
        // The width of 96 is a multiple of four, so the opaque pictures made here are also
        // compared as colour indices.
        GifFile g;
        g.width = 96;
        g.height = 80;
        g.globalColours = Palette(colours);
        GifFrame f;
        f.width = 96;
        f.height = 80;
        f.pixels = Noise(96 * 80, colours, 7);
        f.full = full;
        g.frames.push_back(f);
        return g;
    };
    // Noise in 256 colours seldom repeats a pair, so 7680 pixels need far more codes than the 4096
    // a GIF code table can hold.
    cases.push_back({"8-bit, table full, cleared", big(GifFrame::Full::Clear, 256), true});
    cases.push_back(
        {"8-bit, table full, kept (deferred clear)", big(GifFrame::Full::Keep, 256), true});
    cases.push_back({"2-bit, table full, cleared", big(GifFrame::Full::Clear, 4), true});
    cases.push_back({"2-bit, table full, kept", big(GifFrame::Full::Keep, 4), true});
    // One colour: every code's string is the last one and one more, up to long strings.
    GifFile flat = big(GifFrame::Full::Keep, 4);
    // The strings grow by one pixel per code: 1 + 2 + ... + 123 is 7626 of the 7680 pixels. They
    // thus become longer than a row of 96 and have to be carried over into the next one.
    std::fill(flat.frames[0].pixels.begin(), flat.frames[0].pixels.end(), uint8_t{2});
    cases.push_back({"one colour, long strings", flat, true});
    // The case above holds its own copy, so changing flat here does not alter it.
    flat.frames[0].interlaced = true;
    cases.push_back({"one colour, long strings, interlaced", flat, true});
    GifFile interlacedBig = big(GifFrame::Full::Keep, 16);
    interlacedBig.frames[0].interlaced = true;
    interlacedBig.frames[0].transparent = 5;
    cases.push_back({"interlaced, transparent, table full", interlacedBig, true});
    return cases;
}

// The indices the writer put in, drawn with the colour table, for a full-size opaque frame.
QImage Expected(const GifFile& g) {
    // Valid only for a frame of the screen's size whose indices all lie within its table: pixels
    // are looked up by screen position and the table is not checked for range.
    const GifFrame& f = g.frames[0];
    const auto& colours = f.localColours.empty() ? g.globalColours : f.localColours;
    QImage image(g.width, g.height, QImage::Format_RGB32);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            image.setPixel(x, y, 0xff000000u | colours[f.pixels[size_t(y) * f.width + x]]);
    return image;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before anyone reads it. Truncating matters because tests reuse one file name.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

} // namespace

TEST(GifPictureTest, TheFastDecoderGivesTheToolkitsImage) {
    TempDir dir;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string bytes = WriteGif(c.gif);
        const Toolkit t = ToolkitRead(bytes);
        bool taken = false;
        EXPECT_TRUE(AgreesWithToolkit(bytes, &taken));
        // Checked in both directions, so a case that starts or stops being taken by the fast way
        // is noticed.
        EXPECT_EQ(taken, c.fast);
        // The writer's own check: a plain full-size frame decodes to what was written.
        const GifFrame& f = c.gif.frames[0];
        // A set minCodeSize marks the cases whose indices may run past the table, which Expected
        // cannot look up.
        if (c.fast && f.left == 0 && f.top == 0 && f.width == c.gif.width &&
            f.height == c.gif.height && f.transparent < 0 && f.minCodeSize == 0) {
            EXPECT_TRUE(SameImage(t.image, Expected(c.gif)));
        }
        // Read as a picture file, fast or not, it is the toolkit's image.
        const fs::path file = dir.path() / "picture.gif";
        WriteFile(file, bytes);
        // A new budget for each case keeps the figure below to this picture alone. It is declared
        // before the picture so that it outlives it, as the picture gives its room back when it
        // goes.
        PictureBudget budget;
        Picture picture;
        std::string why;
        const bool read = ReadPicture(file.string(), budget, picture, &why);
        EXPECT_EQ(read, !t.image.isNull()) << why;
        if (read && !t.image.isNull()) {
            EXPECT_TRUE(SameImage(picture.image, t.image));
            // Four bytes for each pixel of the screen, not of the frame: 23 * 17 * 4 = 1564 for
            // the plain case.
            EXPECT_EQ(budget.Used(), size_t(t.image.width()) * t.image.height() * 4);
        }
        EXPECT_EQ(CanLoadPicture(file.string()), !t.image.isNull());
    }
}

TEST(GifPictureTest, EverySampleDiscPictureTakesTheFastWay) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(SampleDiscFolder() / "buttons")) {
        if (entry.path().extension() != ".gif")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        bool taken = false;
        EXPECT_TRUE(AgreesWithToolkit(bytes, &taken));
        // Agreement alone would also pass for a picture the fast way refuses.
        EXPECT_TRUE(taken);
        ++count;
    }
    // Keeps the test from passing with few or no pictures found in the folder.
    EXPECT_GT(count, 20);
}

TEST(GifPictureTest, ATruncatedPictureIsNeverTakenHalfDecoded) {
    for (const char* name :
         {"interlaced and transparent", "frame inside the screen, background fill"}) {
        SCOPED_TRACE(name);
        std::string bytes;
        for (const Case& c : Cases())
            if (std::string(c.name) == name)
                bytes = WriteGif(c.gif);
        // Fails if a case was renamed, when the loop below would otherwise run over nothing.
        ASSERT_FALSE(bytes.empty());
        // Tries each shorter length, from no bytes at all to all but the last.
        for (size_t n = 0; n < bytes.size(); ++n) {
            SCOPED_TRACE(n);
            bool taken = false;
            EXPECT_TRUE(AgreesWithToolkit(bytes.substr(0, n), &taken));
            // Cut before the end of its pixel data, it is left to the toolkit.
            if (n + 2 < bytes.size()) {
                // The last two bytes are the empty block ending the pixel data and the file's
                // trailer. Without only those the pixels are complete and either outcome will do;
                // with three or more bytes gone the picture must be refused.
                EXPECT_FALSE(taken);
            }
        }
    }
}

TEST(GifPictureTest, DamagedBytesAreEitherLeftToTheToolkitOrDecodedAsItDoes) {
    std::vector<std::string> seeds;
    // The limit is on the screen's size: it admits 23 × 17 and 40 × 30 and leaves out the 96 × 80
    // pictures, which would slow down thousands of rounds.
    for (const Case& c : Cases())
        if (c.gif.width * c.gif.height < 2000)
            seeds.push_back(WriteGif(c.gif));
    // A fixed seed repeats the same damage on each run, so the round number is enough to find a
    // failure again. Adding or reordering cases changes what each round draws.
    std::mt19937 random(20270102);
    int taken = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string bytes = seeds[random() % seeds.size()];
        const int flips = 1 + int(random() % 3);
        for (int i = 0; i < flips; ++i) {
            const size_t at = random() % bytes.size();
            // Half of the changes flip a single bit, a small error in one field or code; the
            // others put in a random byte, which may happen to equal the old one.
            if (random() % 2)
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            else
                bytes[at] = static_cast<char>(random());
        }
        bool fast = false;
        ASSERT_TRUE(AgreesWithToolkit(bytes, &fast)) << "round " << round;
        taken += fast;
    }
    // Most damage lands in the pixels, where the result still decodes; some is taken.
    EXPECT_GT(taken, 100);
}

TEST(GifPictureTest, ThePicturesRoomIsTakenOnceWhicheverWayDecodesIt) {
    TempDir dir;
    // The first is decoded by the fast way; the second passes its layout check, and its pixels,
    // too few for the frame, are left to the toolkit after the room was taken.
    for (const char* name : {"opaque, 2-bit code size", "fewer pixels than the frame"}) {
        SCOPED_TRACE(name);
        GifFile gif;
        for (const Case& c : Cases())
            if (std::string(c.name) == name)
                gif = c.gif;
        const fs::path file = dir.path() / "picture.gif";
        WriteFile(file, WriteGif(gif));
        const size_t room = size_t(gif.width) * gif.height * 4;
        {
            // Room for exactly one picture, 1564 bytes here: taking it again when the toolkit
            // steps in would need 3128 and fail.
            PictureBudget budget(room);
            Picture picture;
            std::string why;
            EXPECT_TRUE(ReadPicture(file.string(), budget, picture, &why)) << why;
            EXPECT_EQ(budget.Used(), room);
            // Replacing the picture must return its whole room to the budget.
            picture = Picture{};
            EXPECT_EQ(budget.Used(), 0u);
        }
        {
            // One byte too little must refuse the picture with this reason and leave nothing
            // counted as used.
            PictureBudget budget(room - 1);
            Picture picture;
            std::string why;
            EXPECT_FALSE(ReadPicture(file.string(), budget, picture, &why));
            EXPECT_EQ(why, "no room for the picture");
            EXPECT_EQ(budget.Used(), 0u);
        }
    }
}
