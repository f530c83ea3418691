// Benchmarks of the launcher window: ticking "Select all files" on large folders, opening a
// section of 10,000 and of 100,000 files in the shown window until its list is painted, next to
// a bare toolkit window that reads the same folder, sorts the names in the list's order, lists
// them and shows the same controls (and, for information, next to readdir and the sort alone),
// start-up of the launcher's own program to its first painted frame next to a bare toolkit
// window with the same background and one text label, and the peak memory of the launcher's own
// process once the user has opened the large section.
//
//   bench_window [SAMPLE_DISC_FOLDER]
//   bench_window --startup [LAUNCHER...]
//       start-up only, of the given launcher programs (default: the one built with this)
//   bench_window --memory [LAUNCHER...]
//       peak memory only, of the given launcher programs (default: the one built with this)
//   bench_window --profile-open FILES [SAMPLE_DISC_FOLDER]
//       opens a section of FILES files once (after one warm-up open), for a profiler:
//       valgrind --tool=callgrind --toggle-collect='*OpenUntilPainted*' bench_window ...
//   bench_window --open [ROUNDS]
//       the section opens of 10,000 and 100,000 files only, against the bare window
//   bench_window --phases FILES [SAMPLE_DISC_FOLDER]
//       where the time of an open goes: medians over 15 opens (after one warm-up open) of the
//       click's own work, the wait for the window's repaint, the repaint until its first paint
//       (on X the wait for the server to be done with the last frame), the paints before the
//       list's rows, the rows, the scroll bar, and the rest with the flush to the screen
//   bench_window --paints FILES [SAMPLE_DISC_FOLDER]
//       opens a section of FILES files once (after one warm-up open) and prints every paint
//       of a widget and every repaint of the window that the open and the next half second
//       bring, with the region painted
//
// Runs on the offscreen platform unless a display is set. Figures only; nothing is asserted.
#include "ChildProcess.h"
#include "FirstFrame.h"
#include "PaintWatch.h"
#include "WindowTiming.h"
#include "config/AppState.h"
#include "disc/DirectoryListing.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"
#include "views/ButtonDispatch.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QStringListModel>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = BenchClock;

namespace {

// A disc whose only section keeps `files` files directly in its folder.
fs::path MakeDisc(const fs::path& root, const fs::path& sample, int files) {
    const fs::path disc = root / ("disc" + std::to_string(files));
    fs::create_directories(disc / "Big");
    fs::copy(sample / "buttons", disc / "buttons", fs::copy_options::recursive);
    std::ofstream(disc / "QV_Resources.ini")
        << "[INIT]\r\nBook=Bench\r\nDefaultFolder=C:\\Bench\r\nISBNID=1\r\nURL=www.x.com\r\n"
           "Show_Oka0=1\r\nOka0_Image=manual.gif\r\nOka0_Abbreviation=B\r\nOka0_Folder=Big\r\n"
           "Oka0_Heading=Big\r\nwelcome_text1=a\r\nwelcome_text2=b\r\n";
    for (int n = 1; n <= 8; ++n)
        std::ofstream(disc / "QV_Resources.ini", std::ios::app) << "Show_Oka" << n << "=0\r\n";
    char name[64];
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "document %06d.pdf", (i * 7919) % files);
        const int fd = ::open((disc / "Big" / name).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return disc;
}

struct Window {
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form;
    explicit Window(const fs::path& disc) {
        form = CreateMainForm(state, messages,
                              DiscPaths{disc.string() + "/", (disc / "QV_Resources.ini").string()});
    }
    void OpenSection() {
        form->imgOka[0]->onMouseMove();
        DispatchButtonClick(*form);
    }
};

double TimeSelectAll(const fs::path& disc) {
    Window w(disc);
    w.OpenSection();
    const auto t0 = Clock::now();
    w.form->chkSelectAll->SetValue(true);
    QApplication::processEvents(); // the view catches up once
    const auto t1 = Clock::now();
    if (w.form->flbFileList->SelectedCount() != w.form->flbFileList->Count())
        std::fprintf(stderr, "select all did not select every file\n");
    return Seconds(t0, t1);
}

// Shows the window and lets it work until it has been painted and has settled, as the user
// sees it before a click: a window that has not yet had its first frame (under a profiler the
// window system's first exposure can come later than the first pass of events), or whose links
// still owe the repaint that follows it, would count that in an open. The passes of events
// follow one another without a pause, as the benchmark has always clicked: after a pause the
// window system's first answer comes later, for the open and for the reference's window alike.
void ShowAndWaitForFirstFrame(QWidget& window) {
    PaintWatch painted;
    window.installEventFilter(&painted);
    window.show();
    do
        QApplication::processEvents();
    while (!painted.painted);
    // The window becomes active a moment later, and its links repaint then.
    for (int pass = 0; pass < 100000 && !window.isActiveWindow(); ++pass)
        QApplication::processEvents();
    for (int pass = 0; pass < 20; ++pass) {
        painted.painted = false;
        QApplication::processEvents();
        if (!painted.painted && pass >= 2)
            break;
    }
    window.removeEventFilter(&painted);
}

// From the click on the section's button in a shown window, the pointer on it and the click
// handed to the toolkit as the platform hands them, until the file list has been painted with
// the section's files.
double TimeOpenSection(const fs::path& disc, int files, bool warmUp = false) {
    Window w(disc);
    ShowAndWaitForFirstFrame(*w.form);
    PointAtFirstSection(*w.form);
    const auto t0 = Clock::now();
    if (!(warmUp ? WarmUpOpen(*w.form) : OpenUntilPainted(*w.form)))
        std::exit(1);
    const auto t1 = Clock::now();
    if (w.form->flbFileList->Count() != files)
        std::fprintf(stderr, "the section lists %d files, not %d\n", w.form->flbFileList->Count(),
                     files);
    return Seconds(t0, t1);
}

// The reference: readdir over the folder, then the names kept and sorted the way the program
// keeps and sorts them (NameList: one block of bytes, folded copies compared with memcmp), so
// the reference does the same sorting work as the open it is compared with.
double TimeReaddirSort(const fs::path& folder, int files) {
    const auto t0 = Clock::now();
    NameList names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.')
                names.Add(e->d_name);
        closedir(dir);
    }
    names.Sort();
    const auto t1 = Clock::now();
    if (static_cast<int>(names.size()) != files)
        std::fprintf(stderr, "readdir found %zu names, not %d\n", names.size(), files);
    return Seconds(t0, t1);
}

// A control that the section's open shows: its kind, place and what it shows.
struct ShownControl {
    enum class Kind { FileList, List, DropDown, CheckBox, Label, Other } kind = Kind::Other;
    QRect geometry;
    QString text;
    QPixmap picture;
    QStringList items;
};

// The window's controls that the open of its first section shows (those visible after it that
// were not before), with what they show once it has opened.
std::vector<ShownControl> ControlsShownByOpen(const fs::path& disc, QRect& button) {
    Window w(disc);
    button = w.form->imgOka[0]->geometry();
    ShowAndWaitForFirstFrame(*w.form);
    PointAtFirstSection(*w.form);
    const auto visible = [&] {
        std::set<QWidget*> shown;
        for (QWidget* c : w.form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (c->isVisible())
                shown.insert(c);
        return shown;
    };
    const std::set<QWidget*> before = visible();
    if (!WarmUpOpen(*w.form))
        std::exit(1);
    std::vector<ShownControl> controls;
    for (QWidget* c : visible()) {
        if (before.count(c))
            continue;
        ShownControl shown;
        shown.geometry = c->geometry();
        if (c == w.form->flbFileList) {
            shown.kind = ShownControl::Kind::FileList;
        } else if (qobject_cast<QAbstractItemView*>(c)) {
            shown.kind = ShownControl::Kind::List;
        } else if (auto* combo = qobject_cast<QComboBox*>(c)) {
            shown.kind = ShownControl::Kind::DropDown;
            for (int i = 0; i < combo->count(); ++i)
                shown.items << combo->itemText(i);
        } else if (auto* box = qobject_cast<QCheckBox*>(c)) {
            shown.kind = ShownControl::Kind::CheckBox;
            shown.text = box->text();
        } else if (auto* label = qobject_cast<QLabel*>(c)) {
            shown.kind = ShownControl::Kind::Label;
            shown.text = label->text();
            shown.picture = label->pixmap();
        }
        controls.push_back(std::move(shown));
    }
    return controls;
}

// The reference of the section's open: a bare toolkit window with the launcher's background
// that, on a click on the first section's button, reads the section's folder, sorts the names as
// the launcher sorts them, puts them into a list view and shows the same controls in the same
// places as the launcher's open shows (a list, drop-down lists with their entries, a check box,
// labels and pictures). The toolkit asks the window system for the pointer once per shown
// control, in this window as in any.
class BareSectionWindow : public QWidget {
public:
    BareSectionWindow(const QString& background, QRect button, fs::path folder,
                      const std::vector<ShownControl>& controls)
        : background_(background), button_(button), folder_(std::move(folder)) {
        setFixedSize(640, 480);
        for (const ShownControl& c : controls) {
            QWidget* w = nullptr;
            switch (c.kind) {
            case ShownControl::Kind::FileList:
            case ShownControl::Kind::List: {
                auto* view = new QListView(this);
                view->setUniformItemSizes(true); // rows of one height, as the file list's
                if (c.kind == ShownControl::Kind::FileList) {
                    view->setModel(&files_);
                    list = view;
                }
                w = view;
                break;
            }
            case ShownControl::Kind::DropDown: {
                auto* combo = new QComboBox(this);
                dropDowns_.push_back({combo, c.items});
                w = combo;
                break;
            }
            case ShownControl::Kind::CheckBox:
                w = new QCheckBox(c.text, this);
                break;
            case ShownControl::Kind::Label: {
                auto* label = new QLabel(c.text, this);
                if (!c.picture.isNull())
                    label->setPixmap(c.picture);
                w = label;
                break;
            }
            case ShownControl::Kind::Other:
                w = new QWidget(this);
                break;
            }
            w->setGeometry(c.geometry);
            w->hide();
            controls_.push_back(w);
        }
    }
    QAbstractItemView* list = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (button_.contains(e->position().toPoint()))
            Open();
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, background_); }

private:
    void Open() {
        NameList names;
        if (DIR* dir = opendir(folder_.c_str())) {
            while (const dirent* e = readdir(dir))
                if (e->d_name[0] != '.')
                    names.Add(e->d_name);
            closedir(dir);
        }
        names.Sort();
        QStringList rows;
        rows.reserve(static_cast<qsizetype>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            rows << QString::fromUtf8(names[i].data(), static_cast<qsizetype>(names[i].size()));
        files_.setStringList(rows);
        for (auto& [combo, items] : dropDowns_) {
            combo->clear();
            combo->addItems(items);
        }
        for (QWidget* w : controls_)
            w->show();
    }

    QPixmap background_;
    QRect button_;
    fs::path folder_;
    QStringListModel files_;
    std::vector<std::pair<QComboBox*, QStringList>> dropDowns_;
    std::vector<QWidget*> controls_;
};

// From the click on the bare window's button, the pointer on it as for the launcher, until its
// list has been painted.
double TimeBareOpen(const fs::path& disc, const std::vector<ShownControl>& controls, QRect button,
                    int files) {
    BareSectionWindow w(QString::fromStdString((disc / "buttons/backgrnd.gif").native()), button,
                        disc / "Big", controls);
    if (!w.list) {
        std::fprintf(stderr, "the launcher's open showed no file list\n");
        return -1;
    }
    ShowAndWaitForFirstFrame(w);
    QWindow* window = w.windowHandle();
    QTest::mouseMove(window, QPoint(w.width() - 10, w.height() * 5 / 8));
    QTest::mouseMove(window, button.center());
    for (int pass = 0; pass < 3; ++pass)
        QApplication::processEvents();
    PaintWatch watch;
    w.list->viewport()->installEventFilter(&watch);
    const auto t0 = Clock::now();
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, button.center());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, button.center());
    while (!watch.painted && Seconds(t0, Clock::now()) < 30)
        QApplication::processEvents();
    const auto t1 = Clock::now();
    w.list->viewport()->removeEventFilter(&watch);
    if (!watch.painted || w.list->model()->rowCount() != files)
        std::fprintf(stderr, "the bare window did not show the %d files\n", files);
    return Seconds(t0, t1);
}

void CompareOpenSection(const fs::path& disc, int files, int rounds, double goal) {
    QRect button;
    const std::vector<ShownControl> controls = ControlsShownByOpen(disc, button);
    TimeBareOpen(disc, controls, button, files); // warm-up, as the launcher's above
    std::vector<double> open, bare, reference;
    for (int r = 0; r < rounds; ++r) {
        reference.push_back(TimeReaddirSort(disc / "Big", files));
        bare.push_back(TimeBareOpen(disc, controls, button, files));
        open.push_back(TimeOpenSection(disc, files));
    }
    std::printf("\nOpening a section of %d files, shown until painted (%d interleaved rounds, %s "
                "platform)\n",
                files, rounds, PlatformName().c_str());
    std::printf("  open section:   %8.3f ms   (%s ms)\n", Median(open) * 1e3,
                Spread(open, 1e3, 3).c_str());
    std::printf("  bare window:    %8.3f ms   (%s ms; reads, sorts and lists the same names and "
                "shows the same %zu controls)\n",
                Median(bare) * 1e3, Spread(bare, 1e3, 3).c_str(), controls.size());
    std::printf("  ratio:          %s   (goal: at most %.1f)\n",
                RatioWithSpread(open, bare).c_str(), goal);
    std::printf(
        "  readdir + sort: %8.3f ms   (%s ms; the same folder, names and sort, no window)\n",
        Median(reference) * 1e3, Spread(reference, 1e3, 3).c_str());
    std::printf("  ratio:          %s   (for information)\n",
                RatioWithSpread(open, reference).c_str());
}

// Start-up as the user waits for it: from the start of the launcher's process, on the sample disc
// given as its argument, until its window's first frame is painted, next to the same for a
// program that links only the toolkit and paints a window with the same background and one text
// label. Each round starts the bare window and then each launcher, one after the other.
void CompareStartup(const std::string& sampleDisc, const std::vector<std::string>& launchers,
                    int rounds, double goal) {
    const std::string background = sampleDisc + "/buttons/backgrnd.gif";
    std::vector<double> bare;
    std::vector<std::vector<double>> launched(launchers.size());
    for (int r = 0; r < rounds; ++r) {
        bare.push_back(TimeToFirstFrame(QV_BARE_WINDOW_BINARY, {background}));
        for (size_t i = 0; i < launchers.size(); ++i)
            launched[i].push_back(TimeToFirstFrame(launchers[i], {sampleDisc}));
    }
    std::printf("\nStart-up to the first painted frame, sample disc (%d rounds, %s platform)\n",
                rounds, PlatformName().c_str());
    std::printf("  bare window:   %8.2f ms   (%s; toolkit only, 640x480, same background, one text "
                "label)\n",
                Median(bare) * 1e3, Spread(bare, 1e3).c_str());
    for (size_t i = 0; i < launchers.size(); ++i) {
        if (std::count(launched[i].begin(), launched[i].end(), -1.0) > 0)
            std::printf("  %s did not paint a window in every round\n", launchers[i].c_str());
        std::printf("  launcher:      %8.2f ms   (%s; %s)\n", Median(launched[i]) * 1e3,
                    Spread(launched[i], 1e3).c_str(), launchers[i].c_str());
        std::printf("  ratio:         %s   (goal: at most %.2f)\n",
                    RatioWithSpread(launched[i], bare).c_str(), goal);
    }
}

// Peak memory of the launcher's own process, started on disc, once the user has opened the
// disc's first section with a click and its file list has been painted (the probe reports the
// process's high-water mark there and ends it). In MiB; -1 when the section was not opened.
double LauncherPeakMemory(const std::string& launcher, const fs::path& disc,
                          int timeoutSeconds = 60) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return -1;
    ChildSetup setup;
    setup.stdoutFd = pipefd[1];
    setup.quietErrors = true;
    setup.closeFd = pipefd[0];
    setup.env = {{"LD_PRELOAD", QV_OPEN_SECTION_PROBE}};
    BenchClock::time_point started;
    const pid_t pid = StartChild(launcher, {disc.string()}, setup, started);
    close(pipefd[1]);
    if (pid < 0) {
        close(pipefd[0]);
        return -1;
    }
    std::string out;
    char buf[64];
    for (;;) {
        pollfd p{pipefd[0], POLLIN, 0};
        const int ready = poll(&p, 1, timeoutSeconds * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        const ssize_t n = ready > 0 ? read(pipefd[0], buf, sizeof buf) : -1;
        if (n <= 0)
            break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(pipefd[0]);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const bool opened = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty();
    return opened ? std::atof(out.c_str()) / 1024.0 : -1;
}

// Each round starts each launcher once, one after the other.
void ComparePeakMemory(const fs::path& disc100k, const std::vector<std::string>& launchers,
                       int rounds = 9) {
    std::vector<std::vector<double>> peak(launchers.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t i = 0; i < launchers.size(); ++i) {
            peak[i].push_back(LauncherPeakMemory(launchers[i], disc100k));
            if (peak[i].back() < 0)
                std::fprintf(stderr, "%s did not open the 100,000-file section\n",
                             launchers[i].c_str());
        }
    std::printf("\nPeak memory of the launcher with the 100,000-file section open (%d processes "
                "each, %s platform; goal: under 36 MiB)\n",
                rounds, PlatformName().c_str());
    for (size_t i = 0; i < launchers.size(); ++i)
        std::printf("  %.2f MiB (%s)   %s\n", Median(peak[i]), Spread(peak[i], 1.0, 2).c_str(),
                    launchers[i].c_str());
}

// Prints the paints that reach the widgets of the window, and the repaints of the window (each
// paints its widgets' dirty regions into the window's backing store and flushes that to the
// screen), from the click until half a second after it.
class PaintLog : public QObject {
public:
    explicit PaintLog(Clock::time_point start) : t0(start) {}
    const Clock::time_point t0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Paint && e->type() != QEvent::UpdateRequest)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        const double ms = Seconds(t0, Clock::now()) * 1e3;
        QString name = w->objectName();
        if (name.isEmpty() && w->parentWidget())
            name = w->parentWidget()->objectName() + "/" + w->metaObject()->className();
        if (e->type() == QEvent::UpdateRequest) {
            std::printf("%8.3f ms  repaint of the window %s\n", ms, qPrintable(name));
            return false;
        }
        const QRegion& r = static_cast<QPaintEvent*>(e)->region();
        const QRect b = r.boundingRect();
        std::printf("%8.3f ms    paint %-28s %d rect(s), bounds %d,%d %dx%d (%lld px)\n", ms,
                    qPrintable(name), static_cast<int>(r.rectCount()), b.x(), b.y(), b.width(),
                    b.height(), Pixels(r));
        return false;
    }

private:
    static long long Pixels(const QRegion& r) {
        long long n = 0;
        for (const QRect& rect : r)
            n += static_cast<long long>(rect.width()) * rect.height();
        return n;
    }
};

// The window is shown and painted as for a timed open, then clicked.
void LogOpenPaints(const fs::path& disc, int files) {
    TimeOpenSection(disc, files, true);
    Window w(disc);
    ShowAndWaitForFirstFrame(*w.form);
    PaintLog log(Clock::now());
    qApp->installEventFilter(&log);
    w.OpenSection();
    std::printf("%8.3f ms  click handled\n", Seconds(log.t0, Clock::now()) * 1e3);
    QTimer t;
    t.setSingleShot(true);
    t.start(500);
    while (t.isActive())
        QApplication::processEvents(QEventLoop::AllEvents, 500);
    qApp->removeEventFilter(&log);
}

// The moments of one open that --phases reports.
class OpenPhases : public QObject {
public:
    Clock::time_point repaint, firstPaint, rows, scrollBar, checkBox;
    bool released = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const auto now = Clock::now();
        const auto first = [&](Clock::time_point& t) {
            if (t == Clock::time_point())
                t = now;
        };
        // The click's work runs in the release's handling; the repaint follows it.
        if (e->type() == QEvent::MouseButtonRelease)
            released = true;
        if (e->type() == QEvent::UpdateRequest && released)
            first(repaint);
        if (e->type() != QEvent::Paint || repaint == Clock::time_point())
            return false;
        first(firstPaint);
        if (o->objectName() == QLatin1String("qt_scrollarea_viewport"))
            first(rows);
        else if (o->inherits("QScrollBar"))
            first(scrollBar);
        else if (o->objectName() == QLatin1String("chkSelectAll"))
            first(checkBox);
        return false;
    }
};

void PrintOpenPhases(const fs::path& disc, int files) {
    TimeOpenSection(disc, files, true);
    const char* names[] = {"readdir + sort (the reference)",
                           "the click and its own work",
                           "the repaint until its first paint",
                           "paints before the list's rows",
                           "the list's rows",
                           "the scroll bar",
                           "the rest and the flush"};
    std::vector<std::vector<double>> phases(std::size(names));
    for (int r = 0; r < 15; ++r) {
        phases[0].push_back(TimeReaddirSort(disc / "Big", files));
        Window w(disc);
        ShowAndWaitForFirstFrame(*w.form);
        PointAtFirstSection(*w.form);
        OpenPhases at;
        PaintWatch watch;
        w.form->flbFileList->viewport()->installEventFilter(&watch);
        qApp->installEventFilter(&at);
        const auto click = Clock::now();
        ClickFirstSection(*w.form);
        while (!watch.painted)
            QApplication::processEvents();
        const auto painted = Clock::now();
        qApp->removeEventFilter(&at);
        w.form->flbFileList->viewport()->removeEventFilter(&watch);
        const Clock::time_point marks[] = {click,        at.repaint,  at.firstPaint, at.rows,
                                           at.scrollBar, at.checkBox, painted};
        for (size_t i = 1; i < std::size(marks); ++i)
            phases[i].push_back(marks[i - 1] < marks[i] ? Seconds(marks[i - 1], marks[i]) : 0);
    }
    std::printf("Where an open of %d files goes (medians of 15, %s platform)\n", files,
                PlatformName().c_str());
    for (size_t i = 0; i < phases.size(); ++i)
        std::printf("  %-36s %7.3f ms\n", names[i], Median(phases[i]) * 1e3);
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    if (argc >= 2 && std::strcmp(argv[1], "--startup") == 0) {
        // Start-up only, of the launchers given (the one built beside this benchmark when none
        // is), e.g. an older build next to this one.
        std::vector<std::string> launchers(argv + 2, argv + argc);
        if (launchers.empty())
            launchers.push_back(QV_LAUNCHER_BINARY);
        CompareStartup(fs::absolute(QV_SAMPLE_DISC).string(), launchers, 21, 1.10);
        return 0;
    }

    const bool memoryOnly = argc >= 2 && std::strcmp(argv[1], "--memory") == 0;
    const bool profile = argc > 2 && std::strcmp(argv[1], "--profile-open") == 0;
    const bool paints = argc > 2 && std::strcmp(argv[1], "--paints") == 0;
    const bool phases = argc > 2 && std::strcmp(argv[1], "--phases") == 0;
    const bool openOnly = argc >= 2 && std::strcmp(argv[1], "--open") == 0;
    const int argSample = profile || paints || phases ? 3 : 1;
    const fs::path sample = argc > argSample && !memoryOnly && !openOnly ? fs::path(argv[argSample])
                                                                         : fs::path(QV_SAMPLE_DISC);
    char tmpl[] = "/tmp/qvbench-XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const fs::path root = tmpl;
    if (profile) {
        const int files = std::atoi(argv[2]);
        const fs::path disc = MakeDisc(root, sample, files);
        int qargc = 1;
        QApplication app(qargc, argv);
        TimeReaddirSort(disc / "Big", files);
        TimeOpenSection(disc, files, true);
        std::printf("open section of %d files: %.3f ms\n", files,
                    TimeOpenSection(disc, files) * 1e3);
        std::error_code ec;
        fs::remove_all(root, ec);
        return 0;
    }
    if (openOnly) {
        const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
        const fs::path disc10k = MakeDisc(root, sample, 10000);
        const fs::path disc100k = MakeDisc(root, sample, 100000);
        {
            int qargc = 1;
            QApplication app(qargc, argv);
            CompareOpenSection(disc10k, 10000, rounds, 1.3);
            CompareOpenSection(disc100k, 100000, std::max(1, rounds * 7 / 9), 1.3);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
        return 0;
    }
    if (phases || paints) {
        const int files = std::atoi(argv[2]);
        const fs::path disc = MakeDisc(root, sample, files);
        {
            int qargc = 1;
            QApplication app(qargc, argv);
            if (phases)
                PrintOpenPhases(disc, files);
            else
                LogOpenPaints(disc, files);
        }
        std::error_code ec;
        fs::remove_all(root, ec);
        return 0;
    }
    if (memoryOnly) {
        std::vector<std::string> launchers(argv + 2, argv + argc);
        if (launchers.empty())
            launchers.push_back(QV_LAUNCHER_BINARY);
        ComparePeakMemory(MakeDisc(root, sample, 100000), launchers);
        std::error_code ec;
        fs::remove_all(root, ec);
        return 0;
    }
    std::printf("preparing folders of 10,000 and 100,000 files in %s ...\n", root.c_str());
    const fs::path disc10k = MakeDisc(root, sample, 10000);
    const fs::path disc100k = MakeDisc(root, sample, 100000);

    {
        int qargc = 1;
        QApplication app(qargc, argv);

        std::vector<double> s10, s100;
        for (int r = 0; r < 3; ++r) {
            s10.push_back(TimeSelectAll(disc10k));
            s100.push_back(TimeSelectAll(disc100k));
        }
        const double a = Median(s10), b = Median(s100);
        std::printf("\nSelect all files (median of 3)\n");
        std::printf("  10,000 files:   %8.3f ms\n", a * 1e3);
        std::printf("  100,000 files:  %8.3f ms\n", b * 1e3);
        std::printf("  ratio 100k/10k: %8.2f   (linear is 10)\n", b / a);

        CompareOpenSection(disc10k, 10000, 9, 1.3);
        CompareOpenSection(disc100k, 100000, 7, 1.3);
    }

    CompareStartup(fs::absolute(sample).string(), {QV_LAUNCHER_BINARY}, 21, 1.10);

    ComparePeakMemory(disc100k, {QV_LAUNCHER_BINARY});

    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
