// Benchmark of the hover: in a shown launcher window on the sample disc, the pointer moves from
// bare window area onto a section button, and the time runs until the overlay has been painted
// with the button's hover picture. The reference is what any window must do for the same: a bare
// window with the same background that loads the same picture from its file into a child label
// and shows the label over the same rectangle, as the launcher shows its overlay (showing a
// control under the pointer makes the toolkit ask the window system where the pointer is). Beside
// it, for information, the same bare window repainting the rectangle with the picture decoded
// once beforehand, and loading it from its file at each move without a child. All get the
// pointer the way the platform hands it to the toolkit; the rounds interleave.
//
//   bench_hover [SAMPLE_DISC_FOLDER]
//   bench_hover --profile ROUNDS [SAMPLE_DISC_FOLDER]
//       only the launcher's hovers, for a profiler:
//       valgrind --tool=callgrind --toggle-collect='*TimeHover*' bench_hover --profile 50
//
// Runs on the offscreen platform unless a display is set. Figures only; nothing is asserted.
#include "HoverTiming.h"
#include "PaintWatch.h"
#include "WindowTiming.h"
#include "config/AppState.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Clock = BenchClock;

namespace {

struct Launcher {
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form;
    PaintWatch watch;

    explicit Launcher(const fs::path& disc) {
        form = CreateMainForm(state, messages,
                              DiscPaths{disc.string() + "/", (disc / "QV_Resources.ini").string()});
        form->imgButton->installEventFilter(&watch);
        form->show();
        Settle();
    }
    QRect Button() const { return form->imgOka[0]->geometry(); }
};

// One hover of the launcher: from bare area onto the first section button. Not inlined, so
// that a profiler can collect exactly this.
__attribute__((noinline)) double TimeHover(Launcher& l) {
    QTest::mouseMove(l.form->windowHandle(), kBareArea);
    Settle();
    const double s = MoveUntilPainted(l.form.get(), l.Button().center(), l.watch);
    if (l.state.HoverCode != 0 || !l.form->imgButton->isVisible())
        std::fprintf(stderr, "the overlay is not on the first section button\n");
    return s;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    const bool profile = argc > 2 && std::strcmp(argv[1], "--profile") == 0;
    const int argSample = profile ? 3 : 1;
    const fs::path sample =
        fs::absolute(argc > argSample ? fs::path(argv[argSample]) : fs::path(QV_SAMPLE_DISC));
    int qargc = 1;
    QApplication app(qargc, argv);

    Launcher launcher(sample);
    if (profile) {
        const int rounds = std::atoi(argv[2]);
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r)
            times.push_back(TimeHover(launcher));
        std::printf("hover: %.3f ms (median of %d)\n", Median(times) * 1e3, rounds);
        return 0;
    }
    const QRect rect = launcher.Button();
    const QString background = QString::fromStdString((sample / "buttons/backgrnd.gif").string());
    const QString picture = QString::fromStdString(launcher.state.HoverImages[0]);
    BareHoverWindow showing(background, picture, rect, HoverLoad::IntoLabel);
    BareHoverWindow bare(background, picture, rect, HoverLoad::Once);
    BareHoverWindow loading(background, picture, rect, HoverLoad::EachTime);
    bare.move(700, 0);
    bare.show();
    loading.move(700, 500);
    loading.show();
    showing.move(0, 500);
    showing.show();
    Settle();

    // The launcher's first hover in the window is timed on its own.
    const double first = TimeHover(launcher);
    for (int r = 0; r < 5; ++r) { // warm-up
        TimeHover(launcher);
        TimeBareHover(bare, rect);
        TimeBareHover(loading, rect);
        TimeBareHover(showing, rect);
    }
    const int rounds = 101;
    std::vector<double> hover, reference, loaded, shown;
    for (int r = 0; r < rounds; ++r) {
        reference.push_back(TimeBareHover(bare, rect));
        loaded.push_back(TimeBareHover(loading, rect));
        shown.push_back(TimeBareHover(showing, rect));
        hover.push_back(TimeHover(launcher));
    }
    std::printf("\nHover: pointer move onto a section button until the overlay is painted "
                "(%d rounds, %s platform)\n",
                rounds, PlatformName().c_str());
    std::printf("  first hover:   %8.3f ms   (the first in the window)\n", first * 1e3);
    std::printf("  hover:         %8.3f ms   (%s)\n", Median(hover) * 1e3,
                Spread(hover, 1e3, 3).c_str());
    std::printf(
        "  bare, a label: %8.3f ms   (%s; same move, the same %dx%d picture loaded from its "
        "file into a child label shown over the rectangle)\n",
        Median(shown) * 1e3, Spread(shown, 1e3, 3).c_str(), rect.width(), rect.height());
    std::printf("  ratio:         %s   (goal: at most 1.2)\n",
                RatioWithSpread(hover, shown).c_str());
    std::printf("  for information, bare windows without a child control:\n");
    std::printf("  picture ready: %8.3f ms   (%s; decoded once, the rectangle repainted)\n",
                Median(reference) * 1e3, Spread(reference, 1e3, 3).c_str());
    std::printf("  ratio:         %s\n", RatioWithSpread(hover, reference).c_str());
    std::printf("  loading:       %8.3f ms   (%s; loaded from its file at each move)\n",
                Median(loaded) * 1e3, Spread(loaded, 1e3, 3).c_str());
    std::printf("  ratio:         %s\n", RatioWithSpread(hover, loaded).c_str());
    return 0;
}
