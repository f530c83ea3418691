// Benchmark of the hover: in a shown launcher window on the sample disc, the pointer moves from
// bare window area onto a section button, and the time runs until the overlay has been painted
// with the button's hover picture. The reference is a bare window with the same background on
// which the same pointer move repaints the same rectangle with the same picture, decoded once
// beforehand; the same bare window loading the picture from its file at each move, as the
// launcher does; and the same loading it into a child label that it shows over the rectangle,
// as the launcher shows its overlay (showing a widget under the pointer makes the toolkit ask
// the window system where the pointer is). All get the pointer the way the platform hands it
// to the toolkit; the rounds interleave.
//
//   bench_hover [SAMPLE_DISC_FOLDER]
//   bench_hover --profile ROUNDS [SAMPLE_DISC_FOLDER]
//       only the launcher's hovers, for a profiler:
//       valgrind --tool=callgrind --toggle-collect='*TimeHover*' bench_hover --profile 50
//
// Runs on the offscreen platform unless a display is set. Figures only; nothing is asserted.
#include "PaintWatch.h"
#include "WindowTiming.h"
#include "config/AppState.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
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

// Moves the pointer to pos in window's coordinates as the platform does, and lets the toolkit
// work until painted is seen (or a second has passed).
double MoveUntilPainted(QWidget* window, QPoint pos, PaintWatch& watch) {
    watch.painted = false;
    const auto t0 = Clock::now();
    QTest::mouseMove(window->windowHandle(), pos);
    while (!watch.painted && Seconds(t0, Clock::now()) < 1.0)
        QApplication::processEvents();
    const auto t1 = Clock::now();
    if (!watch.painted)
        std::fprintf(stderr, "no repaint after the pointer's move\n");
    return Seconds(t0, t1);
}

// Lets everything pending happen.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

constexpr QPoint kBareArea(630, 300);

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

// The reference: a window with the background that, when the pointer moves over the given
// rectangle, repaints that rectangle with the picture on the background. With Load::EachTime the
// picture is loaded from its file at each move onto the rectangle, as the launcher loads it;
// with Load::IntoLabel it is loaded so into a child label that is shown over the rectangle and
// hidden when the pointer leaves it, as the launcher shows its overlay.
enum class Load { Once, EachTime, IntoLabel };
class BareWindow : public QWidget {
public:
    BareWindow(const QString& background, const QString& picture, QRect rect, Load load)
        : background_(background), path_(picture), picture_(picture), rect_(rect), load_(load) {
        setFixedSize(640, 480);
        setMouseTracking(true);
        if (load_ == Load::IntoLabel) {
            label_ = new QLabel(this);
            label_->setGeometry(rect_);
            label_->setMouseTracking(true);
            label_->installEventFilter(&watch);
            label_->hide();
        }
    }
    PaintWatch watch;

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        const bool over = rect_.contains(e->position().toPoint());
        if (over != over_) {
            over_ = over;
            if (load_ == Load::IntoLabel) {
                if (over) {
                    label_->setPixmap(QPixmap::fromImage(QImage(path_)));
                    label_->show();
                } else {
                    label_->hide();
                }
                return;
            }
            if (over && load_ == Load::EachTime)
                picture_ = QPixmap::fromImage(QImage(path_)); // QPixmap(path) would be cached
            update(rect_);
        }
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawPixmap(0, 0, background_);
        if (over_ && load_ != Load::IntoLabel) {
            p.drawPixmap(rect_.topLeft(), picture_);
            watch.painted = true;
        }
    }

private:
    QPixmap background_;
    QString path_;
    QPixmap picture_;
    QRect rect_;
    Load load_;
    QLabel* label_ = nullptr;
    bool over_ = false;
};

double TimeBareHover(BareWindow& w, QRect rect) {
    QTest::mouseMove(w.windowHandle(), kBareArea);
    Settle();
    return MoveUntilPainted(&w, rect.center(), w.watch);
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
    BareWindow bare(background, picture, rect, Load::Once);
    BareWindow loading(background, picture, rect, Load::EachTime);
    BareWindow showing(background, picture, rect, Load::IntoLabel);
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
    std::printf("  bare window:   %8.3f ms   (%s; same move, same %dx%d rectangle and picture)\n",
                Median(reference) * 1e3, Spread(reference, 1e3, 3).c_str(), rect.width(),
                rect.height());
    std::printf("  ratio:         %s   (goal: at most 1.2)\n",
                RatioWithSpread(hover, reference).c_str());
    std::printf("  bare, loading: %8.3f ms   (%s; the same, loading the picture from its file)\n",
                Median(loaded) * 1e3, Spread(loaded, 1e3, 3).c_str());
    std::printf("  ratio:         %s   (pictures are loaded at each hover)\n",
                RatioWithSpread(hover, loaded).c_str());
    std::printf("  bare, a label: %8.3f ms   (%s; the same, shown in a child label)\n",
                Median(shown) * 1e3, Spread(shown, 1e3, 3).c_str());
    std::printf("  ratio:         %s   (the overlay is a child shown over the button)\n",
                RatioWithSpread(hover, shown).c_str());
    return 0;
}
