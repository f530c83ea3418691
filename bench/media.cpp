// Benchmark of the launcher on a disc in a real drive: the sample disc, as a folder and as an ISO
// image made with xorriso, served by the drive model (bench/drivemodel, a FUSE file system with
// the costs of a 24x CD, a 16x DVD, a USB stick and a network share; the kernel's cache on with a
// fresh mount for each measurement, or off). Each figure is a ratio against a reference measured
// in the same run on the same model, with the median and the spread (min–max) over the rounds,
// and the model's own log counts the requests and seeks of each:
//   - first frame: from the start of the launcher's process until its first painted frame,
//     against the least possible: the .ini and the pictures that the home view shows, each read
//     once, in the order they lie on the disc (for the image, those ranges of the image); and,
//     for information, against the least possible for any launcher that must read the .ini
//     first to learn the pictures' names: the .ini, then the pictures in the order they lie;
//     and the first frame of a bare toolkit window that reads nothing of the disc;
//   - first hover of each section button once the window has shown for a second, against a bare
//     window that loads the same picture (from memory's copy of the disc) into a child label;
//   - the open of the first section in that window until its list is painted, against listing
//     the same folder (readdir and the attributes of each entry; for the image, reading the
//     section's directory records) on a fresh mount where the home view's files have been read;
//   - Save of the first section's files against cp (from the folder) or bsdtar -x (from the
//     image) of the same files on the same model, each followed by an fsync of the files written,
//     as the Save makes its files durable (the speed ratio: above 1 is faster than the reference);
//   - Cancel in the copy's progress window while a read of the disc stalls: the time from Cancel
//     until the copy's windows are gone, against what was left of the stall at Cancel (1.0: the
//     user waited for the whole stall); the same for a file taken out of the image (Ctrl+C in
//     the file list, the way Open and a drag take it out too).
//
//   bench_media [--rounds N] [--scale S] [--profiles cd24,dvd16,usb,share]
//               [--sources folder,image] [--parts firstframe,hover,section,save,cancel]
//               [--stall SECONDS] [SAMPLE_DISC_FOLDER]
//
// --scale multiplies the model's costs (0.1 for a quick look; the figures that count are taken
// at 1). Needs /dev/fuse and the right to mount (root); says so and does nothing without them.
// Runs on the offscreen platform unless a display is set. Figures only; nothing is asserted.
#include "DiscLayout.h"
#include "DriveMount.h"
#include "DriveProfiles.h"
#include "FirstFrame.h"
#include "HoverTiming.h"
#include "PaintWatch.h"
#include "RunTool.h"
#include "WindowTiming.h"
#include "actions/CopySelectedFiles.h"
#include "actions/OfferFiles.h"
#include "config/AppState.h"
#include "copy/qt/CopyProgressWindow.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = BenchClock;

namespace {

constexpr const char* kImageName = "sample-disc.iso";
const fs::path kExecutable = "/QV_Resources"; // the launcher's own name picks the .ini

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_media: %s\n", what.c_str());
    std::exit(1);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string p; std::getline(in, p, ',');)
        if (!p.empty())
            parts.push_back(p);
    return parts;
}

struct Settings {
    int rounds = 3;
    double scale = 1.0;
    double stallSeconds = 3.0;
    std::vector<std::string> profiles{"cd24", "dvd16", "usb", "share"};
    std::vector<std::string> sources{"folder", "image"};
    std::set<std::string> parts{"firstframe", "hover", "section", "save", "cancel"};
    fs::path sample = QV_SAMPLE_DISC;
};

// One way the disc is served: the folder the model passes through and where its files lie.
struct Disc {
    bool image = false;
    fs::path source;
    fs::path layoutFile;
    // What the launcher is started on, in a mount of it.
    fs::path Argument(const fs::path& mount) const { return image ? mount / kImageName : mount; }
};

// A figure of the run for the summary at the end.
struct SummaryRow {
    std::string what, ratio, goal;
};

struct Run {
    Settings settings;
    fs::path root;
    std::vector<LayoutEntry> layout; // of the image, which the folder is laid out as
    long long imageSize = 0;
    std::vector<std::string> homeFiles; // what the home view shows, paths inside the disc
    std::string iniFile;                // the .ini among them
    std::string section;                // the first section's folder inside the disc
    std::vector<SummaryRow> summary;
    int mounts = 0;
    std::vector<double> bareWindow; // a bare toolkit window's first frame, with no disc read

    std::unique_ptr<DriveMount> Mount(const Disc& disc, const std::string& profile, bool cacheOn,
                                      const std::string& stall = {}) {
        ++mounts;
        DriveOptions o;
        o.profile = profile;
        o.cacheOn = cacheOn;
        o.scale = settings.scale;
        o.layoutFile = disc.layoutFile.native();
        o.stall = stall;
        auto m =
            std::make_unique<DriveMount>(disc.source, root / ("mount-" + std::to_string(mounts)), o,
                                         root / ("requests-" + std::to_string(mounts) + ".log"));
        if (!m->Ok())
            Die("cannot mount the drive model: " + m->Error());
        return m;
    }
    long long PositionOf(const std::string& path) const {
        const LayoutEntry* e = FindInLayout(layout, path);
        return e ? e->position : -1;
    }
};

const DriveProfile& Profile(const std::string& name) {
    const DriveProfile* p = FindDriveProfile(name);
    if (!p)
        Die("no drive profile " + name);
    return *p;
}

std::string Ms(const std::vector<double>& seconds) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%8.1f ms (%s)", Median(seconds) * 1e3,
                  Spread(seconds, 1e3, 1).c_str());
    return buf;
}

// The launcher's window on the disc found for `argument`, as the program makes it.
struct Window {
    AppState state;
    ScriptedMessageBoxService messages;
    ResourceCache cache;
    std::unique_ptr<frmMainForm> form;
    std::string appFolder;
    Window(const fs::path& argument, const fs::path& cacheRoot) {
        const DiscLocationResult found = LocateDisc(kExecutable, argument);
        if (!found.location)
            Die(argument.native() + ": " + found.error);
        const DiscLocation& at = *found.location;
        appFolder = at.appFolder;
        cache.root = cacheRoot;
        DiscPaths disc(at.appFolder, at.configFile.string());
        if (at.image)
            disc.access = ImageDiscAccess(at.image, at.innerFolder, cache);
        form = CreateMainForm(state, messages, disc);
    }
    // A path of the window's disc as a path inside the disc ("/buttons/x.gif"); appFolder ends
    // with "/", which the path inside keeps.
    std::string Inside(const std::string& path) const {
        return path.rfind(appFolder, 0) == 0 ? path.substr(appFolder.size() - 1) : path;
    }
};

void Wait(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1e3), &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the window, lets it work until it has been painted, then for `seconds` more.
void ShowFor(frmMainForm& form, double seconds) {
    PaintWatch painted;
    form.installEventFilter(&painted);
    form.show();
    const auto t0 = Clock::now();
    while (!painted.painted && Seconds(t0, Clock::now()) < 60)
        QApplication::processEvents();
    form.removeEventFilter(&painted);
    Wait(seconds);
}

// The first section's folder, as a path inside the disc ("/Manual").
std::string SectionFolder(const Window& w, int n = 0) {
    std::string folder = "/" + w.state.SectionFolders[static_cast<size_t>(n)];
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder;
}

// What the home view shows, as paths inside the disc: the .ini, the background and the pictures
// of the visible buttons. Asked of the launcher's own window on the disc folder.
std::vector<std::string> HomeViewFiles(const fs::path& sample, const fs::path& cacheRoot,
                                       std::string& firstSection, std::string& iniFile) {
    Window w(sample, cacheRoot);
    firstSection = SectionFolder(w);
    std::set<std::string> files;
    const DiscLocationResult found = LocateDisc(kExecutable, sample);
    iniFile = w.Inside(found.location->configFile.native());
    files.insert(iniFile);
    if (!w.form->BackgroundPath().empty())
        files.insert(w.Inside(w.form->BackgroundPath()));
    for (ImageControl* c : w.form->findChildren<ImageControl*>())
        if (c->isVisibleTo(w.form.get()) && !c->PicturePath().empty())
            files.insert(w.Inside(c->PicturePath()));
    return {files.begin(), files.end()};
}

// The least possible before the first frame: the home view's files, each read once, in the order
// they lie on the disc, on a fresh mount. With iniFirst, the .ini comes first wherever it lies,
// as a launcher must read it to learn which pictures to read.
double ReadLeastPossible(const Run& run, const Disc& disc, const fs::path& mount,
                         bool iniFirst = false) {
    std::vector<std::pair<long long, std::string>> order;
    for (const std::string& f : run.homeFiles)
        order.push_back({iniFirst && f == run.iniFile ? -1 : run.PositionOf(f), f});
    std::sort(order.begin(), order.end());
    std::vector<char> buf(1 << 20);
    const auto t0 = Clock::now();
    if (disc.image) {
        const int fd = open((mount / kImageName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Die("cannot open the image on the model");
        for (const auto& [position, path] : order) {
            const LayoutEntry* e = FindInLayout(run.layout, path);
            for (long long done = 0; e && done < e->size;) {
                const ssize_t n = pread(fd, buf.data(),
                                        static_cast<size_t>(std::min<long long>(
                                            e->size - done, static_cast<long long>(buf.size()))),
                                        e->position + done);
                if (n <= 0)
                    break;
                done += n;
            }
        }
        close(fd);
    } else {
        for (const auto& [position, path] : order) {
            const int fd = open((mount.native() + path).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                Die("cannot open " + path + " on the model");
            while (read(fd, buf.data(), buf.size()) > 0) {
            }
            close(fd);
        }
    }
    return Seconds(t0, Clock::now());
}

// The goals that the drive's figures are held to.
std::string FirstFrameGoal(const Disc& disc, const std::string& profile, bool cacheOn) {
    if (cacheOn)
        return disc.image ? "" : "at most 1.5";
    if (profile == "share")
        return disc.image ? "at most 1.5" : "at most 3";
    if (profile == "cd24" && disc.image)
        return "at most 2";
    return "";
}

std::string Title(const Disc& disc, const std::string& profile, bool cacheOn) {
    return std::string(disc.image ? "image" : "folder") + " on " + profile + ", cache " +
           (cacheOn ? "on" : "off");
}

void FirstFrame(Run& run, const Disc& disc, const std::string& profile, bool cacheOn) {
    std::vector<double> launcher, least, iniFirst;
    DriveCounts launcherCounts, leastCounts, iniFirstCounts;
    for (int r = 0; r < run.settings.rounds; ++r) {
        {
            auto mount = run.Mount(disc, profile, cacheOn);
            iniFirst.push_back(ReadLeastPossible(run, disc, mount->Path(), true));
            iniFirstCounts = CountRequests(mount->Log());
        }
        for (int turn = 0; turn < 2; ++turn) {
            const bool leastTurn = (r + turn) % 2 == 0;
            auto mount = run.Mount(disc, profile, cacheOn);
            if (leastTurn) {
                least.push_back(ReadLeastPossible(run, disc, mount->Path()));
                leastCounts = CountRequests(mount->Log());
            } else {
                const double s = TimeToFirstFrame(QV_LAUNCHER_BINARY,
                                                  {disc.Argument(mount->Path()).native()}, 120);
                if (s < 0)
                    Die("the launcher painted no window on the " + Title(disc, profile, cacheOn));
                launcher.push_back(s);
                launcherCounts = CountRequests(mount->Log());
            }
        }
    }
    const std::string ratio = RatioWithSpread(launcher, least);
    const std::string goal = FirstFrameGoal(disc, profile, cacheOn);
    std::printf("\nFirst frame, %s (%s; %d rounds)\n", Title(disc, profile, cacheOn).c_str(),
                std::string(Profile(profile).what).c_str(), run.settings.rounds);
    std::printf("  launcher:       %s   %s\n", Ms(launcher).c_str(),
                Describe(launcherCounts).c_str());
    std::printf("  least possible: %s   %s\n", Ms(least).c_str(), Describe(leastCounts).c_str());
    std::printf("  ratio:          %s%s%s\n", ratio.c_str(),
                goal.empty() ? "" : "   goal: ", goal.c_str());
    std::printf("  for information, the least possible with the .ini read first:\n"
                "                  %s   %s\n"
                "  ratio to it:    %s\n",
                Ms(iniFirst).c_str(), Describe(iniFirstCounts).c_str(),
                RatioWithSpread(launcher, iniFirst).c_str());
    if (!run.bareWindow.empty())
        std::printf("  for information, a bare toolkit window (no disc) ÷ least possible: %s\n",
                    RatioWithSpread(run.bareWindow, least).c_str());
    run.summary.push_back(
        {"first frame ÷ least possible, " + Title(disc, profile, cacheOn), ratio, goal});
    std::fflush(stdout);
}

// The first frame of a program that links only the toolkit and reads nothing of the disc (its
// background comes from memory's copy): no program shows a window sooner, whatever its reads.
void MeasureBareWindow(Run& run) {
    const std::string background = (run.settings.sample / "buttons/backgrnd.gif").native();
    for (int r = 0; r < std::max(3, run.settings.rounds); ++r) {
        const double s = TimeToFirstFrame(QV_BARE_WINDOW_BINARY, {background}, 60);
        if (s < 0)
            Die("the bare window painted no frame");
        run.bareWindow.push_back(s);
    }
    std::printf("A bare toolkit window (no disc read) paints its first frame in %s\n",
                Ms(run.bareWindow).c_str());
}

// The hover of section button `n`: the pointer from bare area onto it, until the overlay shows.
double TimeHoverOn(Window& w, int n, PaintWatch& watch) {
    QTest::mouseMove(w.form->windowHandle(), kBareArea);
    Settle();
    const double s =
        MoveUntilPainted(w.form.get(), w.form->imgOka[n]->geometry().center(), watch, 30);
    if (w.state.HoverCode != n || !w.form->imgButton->isVisible())
        std::fprintf(stderr, "the overlay is not on section button %d\n", n);
    return s;
}

// Lists folder and every folder in it, with the attributes of each entry; returns the entries.
int ListTree(const fs::path& folder) {
    int entries = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        struct stat st {};
        ++entries;
        if (lstat((folder / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            entries += ListTree(folder / name);
    }
    return entries;
}

// The reference of a section's open, on a fresh mount where the home view's files have been
// read (untimed; the head stays where showing the home view leaves it): the section's folder
// listed with its attributes (for the image: its directory records read, in the order they lie
// on the disc).
double ListSection(const Run& run, const Disc& disc, const DriveMount& mount,
                   const std::string& section, size_t* timedFrom) {
    ReadLeastPossible(run, disc, mount.Path());
    *timedFrom = mount.Log().size();
    if (!disc.image) {
        const auto t0 = Clock::now();
        ListTree(mount.Path().native() + section);
        return Seconds(t0, Clock::now());
    }
    const int fd = open((mount.Path() / kImageName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Die("cannot open the image on the model");
    std::vector<const LayoutEntry*> folders;
    for (const LayoutEntry& e : run.layout)
        if (e.folder && (e.path == section || e.path.rfind(section + "/", 0) == 0))
            folders.push_back(&e);
    std::sort(folders.begin(), folders.end(),
              [](const LayoutEntry* a, const LayoutEntry* b) { return a->position < b->position; });
    std::vector<char> buf(1 << 20);
    const auto t0 = Clock::now();
    for (const LayoutEntry* e : folders)
        if (pread(fd, buf.data(), static_cast<size_t>(std::min<long long>(e->size, 1 << 20)),
                  e->position) < 0)
            Die("cannot read the image on the model");
    const double s = Seconds(t0, Clock::now());
    close(fd);
    return s;
}

// The first hover of each section button once the window has shown for a second, then the open
// of the first section in the same window; each round on a fresh mount with the cache on.
void HoverAndSection(Run& run, const Disc& disc, const std::string& profile,
                     BareHoverWindow& bare) {
    const bool hover = run.settings.parts.count("hover") > 0;
    const bool section = run.settings.parts.count("section") > 0;
    std::vector<double> worst, typical, reference, open, listing;
    DriveCounts hoverCounts, openCounts, listCounts;
    std::string sectionFolder;
    for (int r = 0; r < run.settings.rounds; ++r) {
        {
            auto mount = run.Mount(disc, profile, true);
            Window w(disc.Argument(mount->Path()), run.root / "cache");
            PaintWatch watch;
            w.form->imgButton->installEventFilter(&watch);
            ShowFor(*w.form, 1.0);
            sectionFolder = SectionFolder(w);
            if (hover) {
                const size_t before = mount->Log().size();
                std::vector<double> hovers, bareHovers;
                for (int n = 0; n < AppState::kSections; ++n) {
                    if (!w.form->imgOka[n]->isVisible())
                        continue;
                    hovers.push_back(TimeHoverOn(w, n, watch));
                }
                hoverCounts = CountRequests(mount->Log(), before);
                for (int n = 0; n < AppState::kSections; ++n) {
                    if (!w.form->imgOka[n]->isVisible())
                        continue;
                    const std::string picture = w.Inside(w.state.HoverImages[n]);
                    const QRect rect = w.form->imgOka[n]->geometry();
                    bare.SetTarget(QString::fromStdString(run.settings.sample.native() + picture),
                                   rect);
                    bareHovers.push_back(TimeBareHover(bare, rect));
                }
                worst.push_back(*std::max_element(hovers.begin(), hovers.end()));
                typical.push_back(Median(hovers));
                reference.push_back(Median(bareHovers));
            }
            if (section) {
                PointAtFirstSection(*w.form);
                const size_t before = mount->Log().size();
                const auto t0 = Clock::now();
                if (!OpenUntilPainted(*w.form, 120))
                    Die("the first section did not open on the " + Title(disc, profile, true));
                open.push_back(Seconds(t0, Clock::now()));
                openCounts = CountRequests(mount->Log(), before);
            }
        }
        if (section) {
            auto mount = run.Mount(disc, profile, true);
            size_t before = 0;
            listing.push_back(ListSection(run, disc, *mount, sectionFolder, &before));
            listCounts = CountRequests(mount->Log(), before);
        }
    }
    const std::string title = Title(disc, profile, true);
    if (hover) {
        std::printf("\nFirst hover of each section button, the window shown for a second, %s (%d "
                    "rounds)\n",
                    title.c_str(), run.settings.rounds);
        std::printf("  slowest button: %s   (goal: at most 16.7 ms, one frame)\n",
                    Ms(worst).c_str());
        std::printf("  median button:  %s   all hovers: %s\n", Ms(typical).c_str(),
                    Describe(hoverCounts).c_str());
        std::printf("  bare window:    %s   (the same pictures from memory into a child label)\n",
                    Ms(reference).c_str());
        const std::string ratio = RatioWithSpread(worst, reference);
        std::printf("  ratio:          %s   (the slowest button)\n", ratio.c_str());
        char slowest[48];
        std::snprintf(slowest, sizeof slowest, " (slowest %.1f ms)", Median(worst) * 1e3);
        run.summary.push_back({"first hover (slowest button) ÷ bare window, " + title,
                               ratio + slowest, "at most 16.7 ms"});
    }
    if (section) {
        std::printf("\nOpening the first section (%s) in that window until its list is painted, "
                    "%s (%d rounds)\n",
                    sectionFolder.c_str(), title.c_str(), run.settings.rounds);
        std::printf("  launcher:  %s   %s\n", Ms(open).c_str(), Describe(openCounts).c_str());
        std::printf("  listing:   %s   %s\n", Ms(listing).c_str(), Describe(listCounts).c_str());
        const std::string ratio = RatioWithSpread(open, listing);
        std::printf("  ratio:     %s\n", ratio.c_str());
        run.summary.push_back({"section open ÷ listing it, " + title, ratio, ""});
    }
    std::fflush(stdout);
}

// A window on a fresh mount with its first section open and every file selected: the state in
// which the user presses Save.
struct SaveReady {
    std::unique_ptr<DriveMount> mount;
    std::unique_ptr<Window> window;
    SaveReady(Run& run, const Disc& disc, const std::string& profile, bool cacheOn,
              const std::string& stall = {}) {
        mount = run.Mount(disc, profile, cacheOn, stall);
        window = std::make_unique<Window>(disc.Argument(mount->Path()), run.root / "cache");
        // Shown for a second before the section is chosen, as a teacher takes at least: the
        // pictures read ahead after the first frame are then read, and do not share the drive
        // with the Save measured.
        ShowFor(*window->form, 1.0);
        PointAtFirstSection(*window->form);
        if (!OpenUntilPainted(*window->form, 120))
            Die("the first section did not open on the " + Title(disc, profile, cacheOn));
        window->form->chkSelectAll->SetValue(true);
        window->messages.shown.clear();
    }
    ~SaveReady() {
        window.reset();
        mount.reset();
    }
};

fs::path FreshFolder(Run& run, const std::string& name) {
    const fs::path p = run.root / (name + "-" + std::to_string(++run.mounts));
    fs::create_directories(p);
    return p;
}

int CountFiles(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++n;
    return n;
}

// The entries of dest that are not whole copies of the file of the same name in from: partial
// files, temporary files.
int PartialFiles(const fs::path& dest, const fs::path& from) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dest, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::ifstream copy(it->path(), std::ios::binary),
            original(from / it->path().filename(), std::ios::binary);
        const std::string a((std::istreambuf_iterator<char>(copy)), {});
        const std::string b((std::istreambuf_iterator<char>(original)), {});
        if (!original || a != b)
            ++n;
    }
    return n;
}

// Makes the files and folders in folder and the folder itself durable, as the Save makes what it
// writes.
void SyncFolder(const fs::path& folder) {
    std::vector<fs::path> paths{folder};
    for (const auto& e : fs::recursive_directory_iterator(folder))
        paths.push_back(e.path());
    for (const fs::path& p : paths) {
        const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || fsync(fd) != 0)
            Die("cannot sync " + p.native());
        close(fd);
    }
}

// The reference of a Save on a fresh mount: cp of the section's files (listed first, as the
// launcher's list had them) or bsdtar -x of them out of the image, then an fsync of each file
// written and of the folder.
double CopyReference(const Disc& disc, const fs::path& mount, const std::string& section,
                     const fs::path& dest) {
    if (disc.image) {
        const auto t0 = Clock::now();
        if (const std::string failed = RunTool({"bsdtar", "-x", "-f", (mount / kImageName).native(),
                                                "-C", dest.native(), section.substr(1)});
            !failed.empty())
            Die(failed);
        SyncFolder(dest);
        return Seconds(t0, Clock::now());
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(mount.native() + section))
        if (e.is_regular_file() && e.path().filename().native()[0] != '.')
            names.push_back(e.path().native());
    std::sort(names.begin(), names.end());
    std::vector<std::string> argv{"cp"};
    argv.insert(argv.end(), names.begin(), names.end());
    argv.push_back(dest.native() + "/");
    const auto t0 = Clock::now();
    if (const std::string failed = RunTool(argv); !failed.empty())
        Die(failed);
    SyncFolder(dest);
    return Seconds(t0, Clock::now());
}

// A Save of the files of section `place` (its button's index; 0, the first, is the one the
// window opens).
void Save(Run& run, const Disc& disc, const std::string& profile, bool cacheOn, int place,
          const char* which) {
    std::vector<double> save, reference;
    DriveCounts saveCounts, refCounts;
    std::string section;
    int files = 0;
    for (int r = 0; r < run.settings.rounds; ++r) {
        {
            SaveReady ready(run, disc, profile, cacheOn);
            Window& w = *ready.window;
            section = SectionFolder(w, place);
            if (place != 0) {
                w.form->imgOka[static_cast<size_t>(place)]->onMouseMove();
                DispatchButtonClick(*w.form);
                w.form->chkSelectAll->SetValue(true);
                w.messages.shown.clear();
            }
            const fs::path dest = FreshFolder(run, "save");
            const size_t before = ready.mount->Log().size();
            const auto t0 = Clock::now();
            CopySelectedFiles(*w.form, dest.native(), w.form.get());
            save.push_back(Seconds(t0, Clock::now()));
            saveCounts = CountRequests(ready.mount->Log(), before);
            if (!w.messages.shown.empty())
                Die("the Save showed \"" + w.messages.shown.front().text + "\"");
            files = CountFiles(dest);
            if (files != w.form->flbFileList->SelectedCount())
                Die("the Save wrote " + std::to_string(files) + " files, not " +
                    std::to_string(w.form->flbFileList->SelectedCount()));
        }
        auto mount = run.Mount(disc, profile, cacheOn);
        const fs::path dest = FreshFolder(run, "copy");
        const size_t before = mount->Log().size();
        reference.push_back(CopyReference(disc, mount->Path(), section, dest));
        refCounts = CountRequests(mount->Log(), before);
    }
    const char* tool = disc.image ? "bsdtar -x" : "cp";
    const std::string title = Title(disc, profile, cacheOn);
    std::printf("\nSave of %s (%d files of %s) into an empty folder, %s (%d rounds)\n", which,
                files, section.c_str(), title.c_str(), run.settings.rounds);
    const std::string referenceName = std::string(tool) + " + fsync:";
    std::printf("  %-17s%s   %s\n", "Save:", Ms(save).c_str(), Describe(saveCounts).c_str());
    std::printf("  %-17s%s   %s\n", referenceName.c_str(), Ms(reference).c_str(),
                Describe(refCounts).c_str());
    const std::string ratio = RatioWithSpread(reference, save);
    const std::string goal = "at least 1.0";
    std::printf("  speed ratio:   %s   (%s time ÷ Save time; goal: %s)\n", ratio.c_str(), tool,
                goal.c_str());
    run.summary.push_back({std::string("Save speed ÷ ") + tool + ", " + title +
                               (place != 0 ? ", a section start-up did not read all of" : ""),
                           ratio, goal});
    std::fflush(stdout);
}

CopyProgressWindow* ShownProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<CopyProgressWindow*>(w); p && p->isVisible())
            return p;
    return nullptr;
}

bool LogHas(const DriveMount& mount, const char* op) {
    for (const DriveRequest& r : mount.Log())
        if (r.op == op)
            return true;
    return false;
}

// What runs into the stalled read: the Save of the section's files, or the stalled file taken
// out of the image into the cache (Ctrl+C in the file list, as a drag and Open take it out).
enum class Stalled { Save, TakeOut };

// The entries of the cache that a cancelled extraction of `name` may not leave: its temporary
// files and a file of that name.
int CacheLeftovers(const fs::path& cache, const std::string& name) {
    int n = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(cache, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string entry = it->path().filename().native();
        if (IsCacheTempName(entry) || entry == name)
            ++n;
    }
    return n;
}

// The files of section folder `folder` (a path inside the disc), not those of its sub-folders,
// sorted by path.
std::vector<const LayoutEntry*> SectionFiles(const Run& run, const std::string& folder) {
    std::vector<const LayoutEntry*> files;
    for (const LayoutEntry& e : run.layout)
        if (!e.folder && e.path.rfind(folder + "/", 0) == 0 &&
            e.path.find('/', folder.size() + 1) == std::string::npos)
            files.push_back(&e);
    std::sort(files.begin(), files.end(),
              [](const LayoutEntry* a, const LayoutEntry* b) { return a->path < b->path; });
    return files;
}

// Where a stalled read must lie so that a Save or a take-out reads it from the drive: the
// section (its button's index and folder) and its file nearest the middle of the list whose
// data the window on a fresh mount has not read yet. The image's reader keeps the blocks
// start-up read, and a small file may share them with the .ini and the pictures: the first
// section is taken when it has such a file, else the next section in button order that has.
struct StallPlace {
    int section = 0;
    std::string folder;
    const LayoutEntry* file = nullptr;
};
StallPlace UnreadFile(Run& run, const Disc& disc, const std::string& profile, bool cacheOn) {
    SaveReady probe(run, disc, profile, cacheOn);
    const std::vector<DriveRequest> log = probe.mount->Log();
    const auto read = [&](const LayoutEntry& e) {
        // The image's reads are of whole blocks: a file counts as read when its block was.
        const long long block = 32 << 10;
        const long long from = e.position / block * block;
        const long long to =
            (e.position + std::max<long long>(e.size, 1) + block - 1) / block * block;
        for (const DriveRequest& r : log)
            if (r.op == "read" && r.position < to && r.position + r.size > from)
                return true;
        return false;
    };
    const AppState& state = probe.window->state;
    for (int n = 0; n < static_cast<int>(AppState::kSections); ++n) {
        if (!probe.window->form->imgOka[static_cast<size_t>(n)]->isVisible())
            continue;
        std::string folder = "/" + state.SectionFolders[static_cast<size_t>(n)];
        std::replace(folder.begin(), folder.end(), '\\', '/');
        const std::vector<const LayoutEntry*> files = SectionFiles(run, folder);
        for (size_t step = 0; step < files.size(); ++step) {
            const size_t mid = files.size() / 2;
            const size_t i = step % 2 ? mid - (step + 1) / 2 : mid + step / 2;
            if (i < files.size() && !read(*files[i]))
                return {n, folder, files[i]};
        }
    }
    Die("every file of every section was read by the window before a Save or a take-out");
}

// A Save or a take-out with a read that stalls: Cancel is pressed once the stall has lasted a
// moment and the progress window shows; the time runs until the windows are gone and the call
// returned.
void CancelDuringStall(Run& run, const Disc& disc, const std::string& profile, bool cacheOn,
                       Stalled what) {
    std::vector<double> gone, hidden, remaining;
    int failedShown = 0, partial = 0, kept = 0, notReached = 0, offered = 0;
    std::string stalledFile;
    for (int r = 0; r < run.settings.rounds; ++r) {
        // The middle file of the first section's list, by name; on an image one the window has
        // not read (and kept) yet.
        StallPlace place{0, run.section, nullptr};
        const std::vector<const LayoutEntry*> files = SectionFiles(run, run.section);
        if (files.empty())
            Die("the disc's first section " + run.section + " holds no files");
        place.file = files[files.size() / 2];
        if (disc.image)
            place = UnreadFile(run, disc, profile, cacheOn);
        const LayoutEntry* stalled = place.file;
        stalledFile = stalled->path;
        char stall[96];
        std::snprintf(stall, sizeof stall, "%lld:%lld:%.3f", stalled->position,
                      std::max<long long>(stalled->size, 1), run.settings.stallSeconds);
        SaveReady ready(run, disc, profile, cacheOn, stall);
        Window& w = *ready.window;
        if (place.section != 0) {
            w.form->imgOka[static_cast<size_t>(place.section)]->onMouseMove();
            DispatchButtonClick(*w.form);
            w.form->chkSelectAll->SetValue(true);
            w.messages.shown.clear();
        }
        const fs::path dest = FreshFolder(run, "cancel");
        const std::string stalledName = fs::path(stalled->path).filename().native();
        if (what == Stalled::TakeOut) {
            FileListControl& list = *w.form->flbFileList;
            for (int i = 0; i < list.Count(); ++i)
                list.SetSelected(i, list.Name(i) == stalledName);
            if (list.SelectedCount() != 1)
                Die("the file list does not show " + stalledName);
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        }
        std::optional<Clock::time_point> stallSeen, cancelAt, windowsGone;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const auto now = Clock::now();
            if (!stallSeen && LogHas(*ready.mount, "stall"))
                stallSeen = now;
            CopyProgressWindow* progress = ShownProgressWindow();
            if (!cancelAt && stallSeen && progress && Seconds(*stallSeen, now) >= 0.3) {
                cancelAt = Clock::now();
                progress->CancelButton()->click();
            }
            if (cancelAt && !windowsGone && !ShownProgressWindow())
                windowsGone = Clock::now();
        });
        poll.start(2);
        ready.mount->ArmStall();
        if (what == Stalled::Save)
            CopySelectedFiles(*w.form, dest.native(), w.form.get());
        else
            CopySelectedFilesToClipboard(*w.form);
        const auto returned = Clock::now();
        poll.stop();
        if (!cancelAt) {
            ++notReached;
            continue;
        }
        gone.push_back(Seconds(*cancelAt, returned));
        hidden.push_back(Seconds(*cancelAt, windowsGone ? *windowsGone : returned));
        remaining.push_back(run.settings.stallSeconds - Seconds(*stallSeen, *cancelAt));
        for (const MessageBoxRequest& box : w.messages.shown)
            if (box.text == "Operation Failed")
                ++failedShown;
        if (what == Stalled::TakeOut && QGuiApplication::clipboard()->text() != "before")
            ++offered;
        // What the stalled read's worker leaves once the read returns.
        const double left = run.settings.stallSeconds - Seconds(*stallSeen, Clock::now());
        if (left > 0)
            Wait(left + 0.5);
        if (what == Stalled::TakeOut) {
            partial += CacheLeftovers(w.cache.root, stalledName);
            continue;
        }
        const int bad = PartialFiles(dest, run.settings.sample.native() + place.folder);
        partial += bad;
        kept += CountFiles(dest) - bad;
    }
    const std::string title = Title(disc, profile, cacheOn);
    const char* action = what == Stalled::Save ? "Save of the stalled file's section"
                                               : "the file taken out of the image (Ctrl+C)";
    std::printf("\nCancel during a stalled read (%s stalls %.1f s), %s, %s (%d rounds)\n",
                stalledFile.c_str(), run.settings.stallSeconds, action, title.c_str(),
                run.settings.rounds);
    if (notReached)
        std::printf("  in %d rounds the stalled file was not read before the call ended\n",
                    notReached);
    std::printf("  Cancel to the windows gone: %s   (goal: at most 500 ms; the call returned, "
                "every progress window closed)\n",
                Ms(gone).c_str());
    std::printf("  Cancel to progress hidden:  %s\n", Ms(hidden).c_str());
    std::printf("  the stall left at Cancel:   %s\n", Ms(remaining).c_str());
    const std::string ratio = RatioWithSpread(gone, remaining);
    std::printf("  ratio:                      %s   (1.0: the whole stall waited for)\n",
                ratio.c_str());
    if (what == Stalled::Save)
        std::printf("  \"Operation Failed\" shown in %d of %zu rounds; in the destination once the "
                    "stall ended: %d whole files copied before Cancel, %d partial or temporary\n",
                    failedShown, gone.size(), kept, partial);
    else
        std::printf("  offered in %d of %zu rounds; in the cache once the stall ended: %d "
                    "temporary or stalled files\n",
                    offered, gone.size(), partial);
    run.summary.push_back({"Cancel to windows gone ÷ stall left, " +
                               std::string(what == Stalled::Save ? "Save, " : "take-out, ") + title,
                           ratio, "windows gone within 500 ms"});
    std::fflush(stdout);
}

Settings ParseArguments(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                Die("no value after " + a);
            return argv[++i];
        };
        if (a == "--help") {
            std::printf(
                "usage: bench_media [--rounds N] [--scale S] [--profiles cd24,dvd16,usb,share]\n"
                "                   [--sources folder,image] [--parts firstframe,hover,"
                "section,save,cancel]\n"
                "                   [--stall SECONDS] [SAMPLE_DISC_FOLDER]\n"
                "Defaults: 3 rounds, scale 1 (the real profiles), every profile, source "
                "and part, a stall of 3 s.\n");
            std::exit(0);
        }
        if (a == "--rounds")
            s.rounds = std::max(1, std::atoi(value().c_str()));
        else if (a == "--scale")
            s.scale = std::atof(value().c_str());
        else if (a == "--stall")
            s.stallSeconds = std::atof(value().c_str());
        else if (a == "--profiles")
            s.profiles = SplitList(value());
        else if (a == "--sources")
            s.sources = SplitList(value());
        else if (a == "--parts") {
            const std::vector<std::string> parts = SplitList(value());
            s.parts = {parts.begin(), parts.end()};
        } else if (a.rfind("--", 0) == 0)
            Die("unknown option " + a);
        else
            s.sample = a;
    }
    for (const std::string& p : s.profiles)
        Profile(p);
    s.sample = fs::absolute(s.sample).lexically_normal();
    if (s.sample.native().size() > 1 && s.sample.native().back() == '/')
        s.sample = s.sample.parent_path();
    return s;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    Run run;
    run.settings = ParseArguments(argc, argv);
    const Settings& s = run.settings;
    char tmpl[] = "/tmp/qvbench-media-XXXXXX";
    if (!mkdtemp(tmpl))
        Die("cannot make a temporary folder");
    run.root = tmpl;
    if (const std::string why = TryDriveMount(run.root); !why.empty()) {
        std::printf("bench_media: skipped: no mount of the drive model can be made here: %s\n",
                    why.c_str());
        std::error_code ec;
        fs::remove_all(run.root, ec);
        return 0;
    }

    // The disc as an image, and the layout both ways take from it.
    const fs::path imageFolder = run.root / "image";
    fs::create_directories(imageFolder);
    const fs::path image = imageFolder / kImageName;
    if (const std::string failed = RunTool(
            {"xorriso", "-as", "mkisofs", "-R", "-J", "-o", image.native(), s.sample.native()});
        !failed.empty())
        Die(failed);
    std::string error;
    run.layout = ReadIsoLayout(image, &error);
    if (run.layout.empty())
        Die(error);
    run.imageSize = static_cast<long long>(fs::file_size(image));
    Disc folder{false, s.sample, run.root / "folder.layout"};
    Disc imageDisc{true, imageFolder, run.root / "image.layout"};
    WriteLayout(run.layout, folder.layoutFile);
    WriteLayout({{false, 0, run.imageSize, std::string("/") + kImageName}}, imageDisc.layoutFile);
    std::vector<Disc> discs;
    for (const std::string& name : s.sources) {
        if (name == "folder")
            discs.push_back(folder);
        else if (name == "image")
            discs.push_back(imageDisc);
        else
            Die("no source " + name + " (folder or image)");
    }

    int qargc = 1;
    QApplication app(qargc, argv);
    run.homeFiles = HomeViewFiles(s.sample, run.root / "cache", run.section, run.iniFile);
    std::printf("Drive model: the sample disc as a folder and as an ISO image (%.0f KiB), %s "
                "platform, time scale %.2f; a fresh mount for each measurement\n",
                static_cast<double>(run.imageSize) / 1024, PlatformName().c_str(), s.scale);
    std::printf("The least possible first frame reads %zu files:", run.homeFiles.size());
    for (const std::string& f : run.homeFiles)
        std::printf(" %s", f.c_str());
    std::printf("\n");
    for (const std::string& p : s.profiles)
        std::printf("  %s: %s\n", p.c_str(), std::string(Profile(p).what).c_str());
    std::fflush(stdout);

    if (s.parts.count("firstframe"))
        MeasureBareWindow(run);
    if (s.parts.count("firstframe"))
        for (const bool cacheOn : {true, false})
            for (const std::string& profile : s.profiles)
                for (const Disc& disc : discs)
                    FirstFrame(run, disc, profile, cacheOn);
    if (s.parts.count("hover") || s.parts.count("section")) {
        const QString background =
            QString::fromStdString((s.sample / "buttons/backgrnd.gif").native());
        BareHoverWindow bare(background, background, QRect(), HoverLoad::IntoLabel);
        bare.move(700, 0);
        bare.show();
        Settle();
        for (const std::string& profile : s.profiles)
            for (const Disc& disc : discs)
                HoverAndSection(run, disc, profile, bare);
    }
    if (s.parts.count("save"))
        for (const bool cacheOn : {true, false})
            for (const std::string& profile : s.profiles)
                for (const Disc& disc : discs) {
                    Save(run, disc, profile, cacheOn, 0, "the first section");
                    // The image's reader keeps the blocks start-up read, which on the sample
                    // hold the first section's small files: a section with files it did not
                    // read shows what a Save reads from the drive.
                    if (disc.image)
                        Save(run, disc, profile, cacheOn,
                             UnreadFile(run, disc, profile, cacheOn).section,
                             "a section with files start-up did not read");
                }
    if (s.parts.count("cancel"))
        for (const Disc& disc : discs)
            if (std::find(s.profiles.begin(), s.profiles.end(), "cd24") != s.profiles.end())
                for (const Stalled what : {Stalled::Save, Stalled::TakeOut})
                    if (what == Stalled::Save || disc.image)
                        CancelDuringStall(run, disc, "cd24", !disc.image, what);

    std::printf("\nSummary (median of the per-round ratios, min–max)\n");
    for (const SummaryRow& row : run.summary)
        std::printf("  %-62s %s%s%s\n", row.what.c_str(), row.ratio.c_str(),
                    row.goal.empty() ? "" : "   goal: ", row.goal.c_str());
    std::error_code ec;
    fs::remove_all(run.root, ec);
    return 0;
}
