// Loading a picture from its file, as the window does each time it sets one (ReadPicture, with
// its fast GIF decoder), against the toolkit's reader loading the same file, in interleaved
// rounds: the background that start-up shows and a hover picture.

#include "Stats.h"
#include "pictures/PictureFile.h"

#include <QGuiApplication>
#include <QImageReader>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Seconds for one load, over `times` loads.
double TimeReadPicture(const std::string& path, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        // Both objects are new on each pass, so nothing they hold carries over between loads;
        // creating and destroying them is part of the measured time.
        PictureBudget budget;
        Picture picture;
        // A failed load ends the whole run with status 1, since its time would distort the
        // average.
        if (!ReadPicture(path, budget, picture)) {
            std::fprintf(stderr, "cannot load %s\n", path.c_str());
            std::exit(1);
        }
    }
    // `times` must be above zero; the result is the mean of the batch, not a single load's time.
    return Seconds(start) / times;
}

double TimeToolkit(const std::string& path, int times) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < times; ++i) {
        // A new reader each time, because a second read() on an animated GIF would move on to the
        // next frame.
        QImageReader reader(QString::fromStdString(path));
        if (reader.read().isNull()) {
            std::fprintf(stderr, "the toolkit cannot load %s\n", path.c_str());
            std::exit(1);
        }
    }
    return Seconds(start) / times;
}

} // namespace

int main(int argc, char** argv) {
    // Must run before QGuiApplication is built, which picks its platform then; the final 0 keeps a
    // QT_QPA_PLATFORM the user has already set.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // Read after QGuiApplication has removed Qt's own options from argv, so argv[1] is the first
    // argument left.
    const fs::path disc = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(QV_SAMPLE_DISC));
    struct Subject {
        const char* what;
        std::string path;
        int times;
    };
    const Subject subjects[] = {
        {"background 640x480", (disc / "buttons/backgrnd.gif").string(), 20},
        {"hover picture", (disc / "buttons/btn_exit_over.gif").string(), 400},
    };
    const int rounds = 31;
    std::printf("\nPicture loads: ReadPicture ÷ the toolkit's reader on the same file "
                "(%d interleaved rounds)\n",
                rounds);
    for (const Subject& s : subjects) {
        // Results are dropped: this pass takes first-use costs, such as a cold file cache, out of
        // the rounds.
        TimeReadPicture(s.path, s.times); // warm-up
        TimeToolkit(s.path, s.times);
        std::vector<double> fast, toolkit;
        for (int r = 0; r < rounds; ++r) {
            // Alternating the two lets a slow spell on the machine fall on both. For the
            // background, 31 rounds of 20 make 620 timed loads each.
            fast.push_back(TimeReadPicture(s.path, s.times));
            toolkit.push_back(TimeToolkit(s.path, s.times));
        }
        // Seconds become microseconds: 0.00025 prints as 250.0.
        std::printf("  %-20s ReadPicture %8.1f us (%s)   toolkit %8.1f us (%s)\n", s.what,
                    Median(fast) * 1e6, Spread(fast, 1e6, 1).c_str(), Median(toolkit) * 1e6,
                    Spread(toolkit, 1e6, 1).c_str());
        std::printf("  %-20s ratio %s\n", "", RatioWithSpread(fast, toolkit).c_str());
    }
    return 0;
}
