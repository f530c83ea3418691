#include "controls/Geometry.h"
#include "pictures/PictureFile.h"
#include "support/TestDisc.h"
#include "support/UserInput.h"
#include "support/Watchdog.h"

#include <QImage>
#include <QTest>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// A GIF of a few dozen bytes whose header declares width × height pixels.
std::string DeclaredGif(int width, int height) {
    const auto le16 = [](int v) {
        return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
    };
    std::string g = "GIF89a" + le16(width) + le16(height) + std::string("\x80\x00\x00", 3);
    g += std::string("\x00\x00\x00\xff\xff\xff", 6);                     // two colours
    g += "\x2c" + le16(0) + le16(0) + le16(width) + le16(height) + '\0'; // image descriptor
    g += std::string("\x02\x01\x2c\x00\x3b", 5); // clear code, end code, trailer
    return g;
}

// A picture whose header declares width × height pixels and whose pixel data is damaged: a
// PNG with a sound header chunk and image data that is no compressed stream.
std::string LyingPicture(int width, int height) {
    const auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xff),
                           static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
    };
    const auto chunk = [&](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<uint32_t>(data.size())) + body + be32(static_cast<uint32_t>(crc));
    };
    const std::string header = be32(static_cast<uint32_t>(width)) +
                               be32(static_cast<uint32_t>(height)) +
                               std::string("\x08\x06\x00\x00\x00", 5); // 8-bit RGBA
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", "these are no pixels") + chunk("IEND", "");
}

QImage Pixels(const QPixmap& p) {
    return p.toImage().convertToFormat(QImage::Format_ARGB32);
}
QImage Pixels(const fs::path& file) {
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
}

// The text of the last warning at start-up, or "" when there was none.
std::string StartupWarning(const FormFixture& fx) {
    for (auto it = fx.messages.shown.rbegin(); it != fx.messages.shown.rend(); ++it)
        if (it->title == "Warning")
            return it->text;
    return "";
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A shown window on a disc with the sample pictures, which a test spoils before Start.
class PicturesTest : public ::testing::Test {
protected:
    void TestBody() override {}
    void Start(const std::string& ini = IniWithSections({{0, "A"}, {1, "B"}})) {
        disc.WriteIni(ini);
        {
            Watchdog watchdog(std::chrono::seconds(20), "start-up");
            fx.Start(disc);
        }
        f = fx.form.get();
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    }
    fs::path Button(const std::string& name) { return disc.dir() / "buttons" / name; }
    // Puts other bytes into a picture file and gives it back its modification time, as a
    // replacement within the same second does.
    void Replace(const std::string& name, const fs::path& from) {
        const fs::path to = Button(name);
        const auto time = fs::last_write_time(to);
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
        fs::last_write_time(to, time);
    }
    void Hover(ImageControl* button) {
        Watchdog watchdog(std::chrono::seconds(20), "hover");
        UserMove(button, QPoint(4, 4));
    }
    void MoveAway() { UserMove(f, QPoint(630, 300)); }
    bool Named(const std::string& name) {
        return StartupWarning(fx).find("buttons/" + name) != std::string::npos;
    }

public:
    // A hover picture spoiled in some way, and whether start-up names it.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> spoil;
        bool named;
    };
    void Run(const Case& c);

protected:
    TestDisc disc;
    FormFixture fx;
    frmMainForm* f = nullptr;
};

TEST_F(PicturesTest, APictureReplacedOnDiscIsShownTheNextTimeItIsSet) {
    Start();
    Hover(f->imgExitApp);
    ASSERT_EQ(Pixels(f->imgButton->pixmap()), Pixels(Button("btn_exit_over.gif")));
    Replace("btn_exit_over.gif", Button("btn_help_over.gif"));
    MoveAway();
    Hover(f->imgExitApp);
    EXPECT_EQ(Pixels(f->imgButton->pixmap()), Pixels(Button("btn_help_over.gif")));

    // The normal pictures restored by a click are read afresh too.
    Replace("btn_help.gif", Button("btn_home.gif"));
    Hover(f->imgHelp);
    UserClick(f->imgButton, QPoint(4, 4));
    EXPECT_EQ(Pixels(f->imgHelp->pixmap()), Pixels(Button("btn_home.gif")));
}

TEST_F(PicturesTest, TheOverlayCoversTheHoveredButtonWhateverItsPicture) {
    const fs::path larger = SampleDiscFolder() / "buttons/manual_over.gif";
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, true},
        // Start-up does not read a hover picture: one that is there but does not decode is
        // found when it is shown (the overlay stays empty), and by the check of the disc.
        {"not a picture", [](const fs::path& p) { WriteFile(p, "GIF89a broken"); }, false},
        {"a header whose pixels do not decode",
         [](const fs::path& p) { WriteFile(p, LyingPicture(33, 31)); }, false},
        {"a larger picture",
         [&](const fs::path& p) { fs::copy_file(larger, p, fs::copy_options::overwrite_existing); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PicturesTest w;
        w.Run(c);
    }
}

void PicturesTest::Run(const PicturesTest::Case& c) {
    {
        c.spoil(Button("btn_exit_over.gif"));
        Start();
        EXPECT_EQ(Named("btn_exit_over.gif"), c.named);
        // From a section button (208 × 30) to Exit: the overlay takes Exit's place and size.
        Hover(f->imgOka[0]);
        Hover(f->imgExitApp);
        EXPECT_EQ(fx.state.HoverCode, 9);
        EXPECT_EQ(f->imgButton->geometry(), f->imgExitApp->geometry());
        // The Help picture beside it is still Help's to click: the window stays.
        Hover(f->imgHelp);
        EXPECT_EQ(fx.state.HoverCode, 10);
        EXPECT_EQ(f->imgButton->geometry(), f->imgHelp->geometry());
        UserClick(f, f->imgHelp->geometry().center());
        EXPECT_TRUE(f->isVisible());
    }
}

TEST_F(PicturesTest, HoverPicturesAreNamedAfterThePictureUpToItsFirstDot) {
    fs::copy_file(Button("manual.gif"), Button("a.b.gif"));
    fs::copy_file(Button("manual.gif"), Button("nodot"));
    std::string ini = IniWithSections({{0, "A"}, {1, "B"}, {2, "C"}});
    const auto set = [&ini](const std::string& from, const std::string& to) {
        ini.replace(ini.find(from), from.size(), to);
    };
    set("Oka0_Image=manual.gif", "Oka0_Image=a.b.gif");
    set("Oka1_Image=slides.gif", "Oka1_Image=nodot");
    Start(ini);
    EXPECT_EQ(fx.state.HoverImages[0], fx.state.AppFolder + "buttons/a_over.gif");
    EXPECT_EQ(fx.state.HoverImages[1], fx.state.AppFolder + "buttons/_over.gif");
    EXPECT_EQ(fx.state.HoverImages[2], fx.state.AppFolder + "buttons/testbank_over.gif");
    // The two that do not exist are named in the start-up warning; the others are not.
    EXPECT_TRUE(Named("a_over.gif"));
    EXPECT_TRUE(Named("_over.gif\r") || StartupWarning(fx).ends_with("buttons/_over.gif"));
    EXPECT_FALSE(Named("testbank_over.gif"));
    EXPECT_FALSE(Named("a.b.gif"));
    EXPECT_FALSE(Named("nodot"));
}

TEST_F(PicturesTest, AFifoNeverBlocksStartUpOrHover) {
    for (const char* name : {"btn_exit.gif", "btn_help_over.gif", "backgrnd.gif"}) {
        fs::remove(Button(name));
        ASSERT_EQ(mkfifo(Button(name).c_str(), 0644), 0) << name;
    }
    Start(); // under a watchdog
    for (const char* name : {"btn_exit.gif", "btn_help_over.gif", "backgrnd.gif"})
        EXPECT_TRUE(Named(name)) << name;
    EXPECT_FALSE(f->imgExitApp->HasPicture());
    Hover(f->imgHelp); // under a watchdog
    EXPECT_EQ(fx.state.HoverCode, 10);
    EXPECT_FALSE(f->imgButton->HasPicture());
    EXPECT_EQ(f->imgButton->geometry(), f->imgHelp->geometry());
}

TEST_F(PicturesTest, PicturesThatDeclareAHugeSizeAreNotDecoded) {
    // Those of the first frame are named at start-up; the hover pictures are not read before
    // they are shown.
    const std::vector<std::string> shown = {"backgrnd.gif", "btn_exit.gif", "btn_home_over.gif",
                                            "manual.gif"};
    const std::vector<std::string> later = {"btn_save_over.gif", "slides_over.gif"};
    for (const auto& names : {shown, later})
        for (const std::string& name : names)
            WriteFile(Button(name), DeclaredGif(5000, 5000));
    fs::remove_all(Button("btn_open.gif"));
    fs::create_directory(Button("btn_open.gif")); // a folder is no picture either
    Start();
    for (const std::string& name : shown)
        EXPECT_TRUE(Named(name)) << name;
    for (const std::string& name : later)
        EXPECT_FALSE(Named(name)) << name;
    EXPECT_TRUE(Named("btn_open.gif"));
    // What the window holds is what the good pictures take.
    EXPECT_LT(f->Pictures().Used(), size_t{4} << 20);
    Hover(f->imgHome);
    EXPECT_FALSE(f->imgButton->HasPicture());
    EXPECT_EQ(f->imgButton->geometry(), f->imgHome->geometry());
    Hover(f->imgOka[1]); // slides_over.gif
    EXPECT_FALSE(f->imgButton->HasPicture());
    EXPECT_EQ(f->imgButton->geometry(), f->imgOka[1]->geometry());
}

TEST(PictureBudgetTest, PicturesTakeRoomWhileHeldAndTheSizeBoundHolds) {
    TempDir dir;
    const fs::path small = dir.write("small.gif", DeclaredGif(100, 100));
    const size_t each = 100 * 100 * 4;
    PictureBudget budget(2 * each + 10);
    Picture a, b, c;
    ASSERT_TRUE(ReadPicture(small.string(), budget, a));
    EXPECT_EQ(a.image.size(), QSize(100, 100));
    ASSERT_TRUE(ReadPicture(small.string(), budget, b));
    EXPECT_EQ(budget.Used(), 2 * each);
    std::string why;
    EXPECT_FALSE(ReadPicture(small.string(), budget, c, &why));
    EXPECT_TRUE(c.image.isNull());
    a = Picture{};
    EXPECT_TRUE(ReadPicture(small.string(), budget, c));

    struct Case {
        int width, height;
        bool loads;
    };
    for (const Case& k : {Case{kMaxPictureSide + 1, 1, false}, Case{1, kMaxPictureSide + 1, false},
                          Case{5000, 5000, false}, Case{64, 32, true}}) {
        PictureBudget room;
        Picture p;
        const fs::path file = dir.write("declared.gif", DeclaredGif(k.width, k.height));
        EXPECT_EQ(ReadPicture(file.string(), room, p), k.loads) << k.width << "x" << k.height;
        EXPECT_EQ(CanLoadPicture(file.string()), k.loads) << k.width << "x" << k.height;
        EXPECT_EQ(room.Used(), k.loads ? size_t(k.width) * size_t(k.height) * 4 : 0u);
    }
}

} // namespace
