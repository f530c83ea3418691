// Benchmarks of the launcher window on a disc image against the same disc as a folder, measured
// side by side in one run: the sample disc with a first section of 10,000 (and of 100,000) small
// files, once as a folder and once as an image made with xorriso (genisoimage for 100,000).
//   (a) start-up, in a fresh process each time, until the main window's first frame has been
//       painted: from the start of the process (what the user waits for), and from the moment
//       Qt has started. As in the program, the disc is looked for (LocateDisc, which for the
//       image opens and indexes it, all but its large folders) on a thread of its own while Qt
//       starts. Done for the section of 10,000 files and for the one of 100,000;
//   (b) opening the section of 10,000 files in the shown window until its list is painted (on
//       the image, this reads the image's whole tree, the section's large folder with it).
// Runs alternate between image and folder (each first as often as second); the median of the
// per-round ratios image / folder is printed with its spread, beside the medians of each.
//
//   bench_image_window [SAMPLE_DISC_FOLDER]
//   bench_image_window --sizes N[,N...] [SAMPLE_DISC_FOLDER]
//       start-ups only, for sections of N files each (e.g. --sizes 100000)
//   bench_image_window --profile-open image|folder [SAMPLE_DISC_FOLDER]
//       opens the section once (after one warm-up open), for a profiler:
//       valgrind --tool=callgrind --toggle-collect='*OpenUntilPainted*' bench_image_window ...
//   bench_image_window --child-start DISC CACHE_FOLDER
//       one start-up on DISC (folder or image); prints its time in seconds from the known
//       argument and the clock at the first frame. Under callgrind it profiles a start-up.
//
// Runs on the offscreen platform unless a display is set. Figures only; nothing is asserted.
#include "ChildProcess.h"
#include "RunTool.h"
#include "WindowTiming.h"
#include "config/AppState.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"

#include "startup/EarlyDiscSearch.h"

#include <QApplication>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The section opened in the shown window, and the default sizes of sections for start-up.
constexpr int kOpenFiles = 10000;
const std::vector<int> kStartSizes = {10000, 100000};
// The goal for start-up on an image, as a multiple of the start-up on the same disc as a folder.
constexpr double kStartGoal = 1.15;

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_image_window: %s\n", what.c_str());
    std::exit(1);
}

void Run(const std::vector<std::string>& argv) {
    if (const std::string failed = RunTool(argv); !failed.empty())
        Die(failed);
}

// The sample disc with its first section moved to a folder "Big" of `files` small files.
fs::path MakeDisc(const fs::path& root, const fs::path& sample, int files) {
    const fs::path disc = root / ("disc-" + std::to_string(files));
    fs::copy(sample, disc, fs::copy_options::recursive);
    const fs::path ini = disc / "QV_Resources.ini";
    std::string text;
    {
        std::ifstream in(ini, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string from = "Oka0_Folder=Manual", to = "Oka0_Folder=Big";
    const auto at = text.find(from);
    if (at == std::string::npos)
        Die("the sample disc's first section is not Manual");
    text.replace(at, from.size(), to);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << text;

    fs::create_directories(disc / "Big");
    char name[64];
    const std::string body(100, 'x');
    for (int i = 0; i < files; ++i) {
        std::snprintf(name, sizeof name, "document %06d.pdf", (i * 7919) % files);
        const int fd = ::open((disc / "Big" / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size()))
            Die(std::string("cannot write a file of the disc: ") + std::strerror(errno));
        ::close(fd);
    }
    return disc;
}

// Reads the whole file once, so that every run finds it in the page cache.
void Warm(const fs::path& p) {
    std::vector<char> buf(std::size_t{1} << 20);
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Die("cannot read " + p.native());
    while (read(fd, buf.data(), buf.size()) > 0) {
    }
    ::close(fd);
}

// The launcher's own name decides which .ini a disc root offers first.
const fs::path kExecutable = "/QV_Resources";

// The window on the disc found for `argument`, as the program makes it.
struct Window {
    AppState state;
    ScriptedMessageBoxService messages;
    std::unique_ptr<frmMainForm> form;
    Window(const fs::path& argument, const ResourceCache& cache,
           std::optional<DiscLocationResult> early = std::nullopt) {
        const DiscLocationResult found = early ? *early : LocateDisc(kExecutable, argument);
        if (!found.location)
            Die(argument.native() + ": " + found.error);
        const DiscLocation& at = *found.location;
        DiscPaths disc(at.appFolder, at.configFile.string());
        if (at.image)
            disc.access = ImageDiscAccess(at.image, at.innerFolder, cache);
        form = CreateMainForm(state, messages, disc);
    }
};

// One start-up: prints the seconds from the known argument to the first painted frame, and the
// clock's reading at that frame.
int ChildStart(int argc, char** argv, const fs::path& argument, const fs::path& cacheRoot) {
    // As the program does: the disc is looked for while the toolkit starts.
    EarlyDiscSearch early(kExecutable, argument);
    QApplication app(argc, argv);
    const auto t0 = BenchClock::now();
    ResourceCache cache;
    cache.root = cacheRoot;
    Window w(argument, cache, early.Take(argument));
    w.form->show();
    QTimer::singleShot(0, &app, [&] {
        w.form->repaint();
        const auto t1 = BenchClock::now();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        const double cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
        std::printf("%.9f %lld %.6f\n", Seconds(t0, t1),
                    static_cast<long long>(std::chrono::nanoseconds(t1.time_since_epoch()).count()),
                    cpu);
        app.quit();
    });
    return app.exec();
}

struct StartTimes {
    double inProcess = 0; // from the known argument (after Qt has started) to the first frame
    double launch = 0;    // from the start of the process to the first frame
    double cpu = 0;       // processor time of the process until the first frame
};

StartTimes TimeStart(const char* self, const fs::path& disc, const fs::path& cache) {
    std::string out;
    const auto launched = BenchClock::now();
    if (RunChild(self, {"--child-start", disc.string(), cache.string()}, &out) < 0 || out.empty())
        Die("a start-up on " + disc.native() + " failed");
    double inProcess = 0, cpu = 0;
    long long frameAt = 0;
    if (std::sscanf(out.c_str(), "%lf %lld %lf", &inProcess, &frameAt, &cpu) != 3)
        Die("a start-up on " + disc.native() + " printed no times");
    const auto frame = BenchClock::time_point(std::chrono::nanoseconds(frameAt));
    return {inProcess, Seconds(launched, frame), cpu};
}

// From the click on the section's button in a shown window until its list is painted.
double TimeOpenSection(const fs::path& disc, const ResourceCache& cache, bool warmUp = false) {
    Window w(disc, cache);
    w.form->show();
    QApplication::processEvents();
    PointAtFirstSection(*w.form);
    const auto t0 = BenchClock::now();
    if (!(warmUp ? WarmUpOpen(*w.form) : OpenUntilPainted(*w.form)))
        std::exit(1);
    const auto t1 = BenchClock::now();
    if (w.form->flbFileList->Count() != kOpenFiles)
        std::fprintf(stderr, "the section on %s lists %d files, not %d\n", disc.c_str(),
                     w.form->flbFileList->Count(), kOpenFiles);
    return Seconds(t0, t1);
}

// Prints the medians of both ways and the median of the per-round ratios with their spread.
void PrintComparison(const std::string& title, const std::vector<double>& image,
                     const std::vector<double>& folder, double goal) {
    std::printf("\n%s (%zu rounds)\n", title.c_str(), image.size());
    std::printf("  image:   %8.2f ms (median)\n", Median(image) * 1e3);
    std::printf("  folder:  %8.2f ms (median; the same disc as a folder)\n", Median(folder) * 1e3);
    std::printf("  ratio:   %s   (goal: at most %.2f)\n", RatioWithSpread(image, folder).c_str(),
                goal);
}

// A disc with a first section of `files` files, as a folder and as an image of that folder.
struct DiscPair {
    int files = 0;
    fs::path folder;
    fs::path image;
};

DiscPair MakeDiscPair(const fs::path& root, const fs::path& sample, int files) {
    std::printf("preparing the sample disc with a section of %d files, as a folder and as an "
                "image, in %s ...\n",
                files, root.c_str());
    std::fflush(stdout);
    DiscPair pair;
    pair.files = files;
    pair.folder = MakeDisc(root, sample, files);
    pair.image = root / ("disc-" + std::to_string(files) + ".iso");
    // xorriso, and Joliet names with either tool, take many minutes for 100,000 names in one
    // folder: the larger discs are made by genisoimage with Rock Ridge names only (the names
    // the launcher reads from such an image either way).
    if (files <= kOpenFiles)
        Run({"xorriso", "-as", "mkisofs", "-R", "-J", "-o", pair.image.native(),
             pair.folder.native()});
    else
        Run({"genisoimage", "-quiet", "-R", "-l", "-o", pair.image.native(), pair.folder.native()});
    Warm(pair.image);
    return pair;
}

// Start-ups on the image and on the folder in interleaved rounds (each way first as often as
// second), with the figures printed.
void CompareStartUps(const char* self, const DiscPair& disc, const fs::path& cacheRoot) {
    // One start-up each way first, to warm the page cache and the program's own pages.
    TimeStart(self, disc.image, cacheRoot);
    TimeStart(self, disc.folder, cacheRoot);
    constexpr int kStarts = 10;
    std::vector<double> imageStart, folderStart, imageLaunch, folderLaunch, imageCpu, folderCpu;
    for (int r = 0; r < kStarts; ++r) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool onImage = (r + turn) % 2 == 0;
            const StartTimes t = TimeStart(self, onImage ? disc.image : disc.folder, cacheRoot);
            (onImage ? imageStart : folderStart).push_back(t.inProcess);
            (onImage ? imageLaunch : folderLaunch).push_back(t.launch);
            (onImage ? imageCpu : folderCpu).push_back(t.cpu);
        }
    }
    char files[32];
    std::snprintf(files, sizeof files, "%d", disc.files);
    const std::string of = std::string(" on a disc with a section of ") + files + " files";
    PrintComparison("Start-up" + of + ", from the start of the process to the first painted frame",
                    imageLaunch, folderLaunch, kStartGoal);
    PrintComparison("The same start-ups" + of +
                        ", from the known argument (Qt started) to the "
                        "first painted frame",
                    imageStart, folderStart, kStartGoal);
    PrintComparison("Processor time of the same start-ups" + of + " (user + system)", imageCpu,
                    folderCpu, kStartGoal);
}

std::vector<int> ParseSizes(const char* text) {
    std::vector<int> sizes;
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p || n <= 0 || n > 2'000'000)
            Die(std::string("not a list of sizes: ") + text);
        sizes.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return sizes;
}

} // namespace

int main(int argc, char** argv) {
    UseOffscreenWithoutDisplay();
    if (argc == 4 && std::strcmp(argv[1], "--child-start") == 0)
        return ChildStart(1, argv, argv[2], argv[3]);

    const bool profile = argc > 2 && std::strcmp(argv[1], "--profile-open") == 0;
    const bool sizesOnly = argc > 2 && std::strcmp(argv[1], "--sizes") == 0;
    const int argSample = profile || sizesOnly ? 3 : 1;
    const fs::path sample = argc > argSample ? fs::path(argv[argSample]) : fs::path(QV_SAMPLE_DISC);
    char tmpl[] = "/tmp/qvbench-image-XXXXXX";
    if (!mkdtemp(tmpl))
        Die("cannot make a temporary folder");
    const fs::path root = tmpl;
    ResourceCache cache;
    cache.root = root / "cache";

    if (profile) {
        const DiscPair disc = MakeDiscPair(root, sample, kOpenFiles);
        const fs::path at = std::strcmp(argv[2], "image") == 0 ? disc.image : disc.folder;
        int qargc = 1;
        QApplication app(qargc, argv);
        TimeOpenSection(at, cache, true);
        std::printf("open section of %d files from the %s: %.3f ms\n", kOpenFiles, argv[2],
                    TimeOpenSection(at, cache) * 1e3);
    } else {
        const std::vector<int> sizes = sizesOnly ? ParseSizes(argv[2]) : kStartSizes;
        std::optional<DiscPair> openDisc;
        for (const int files : sizes) {
            const DiscPair disc = MakeDiscPair(root, sample, files);
            CompareStartUps(argv[0], disc, cache.root);
            if (files == kOpenFiles)
                openDisc = disc;
        }
        if (openDisc && !sizesOnly) {
            int qargc = 1;
            QApplication app(qargc, argv);
            TimeOpenSection(openDisc->image, cache);
            TimeOpenSection(openDisc->folder, cache);
            constexpr int kOpens = 10;
            std::vector<double> imageOpen, folderOpen;
            for (int r = 0; r < kOpens; ++r) {
                if (r % 2 == 0) {
                    imageOpen.push_back(TimeOpenSection(openDisc->image, cache));
                    folderOpen.push_back(TimeOpenSection(openDisc->folder, cache));
                } else {
                    folderOpen.push_back(TimeOpenSection(openDisc->folder, cache));
                    imageOpen.push_back(TimeOpenSection(openDisc->image, cache));
                }
            }
            PrintComparison("Opening a section of 10,000 files in the shown window until painted",
                            imageOpen, folderOpen, 1.5);
        }
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
