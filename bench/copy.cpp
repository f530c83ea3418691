// Copy speed against cp: (a) one 1 GiB file, (b) 10,000 files of 4 KiB, each copied into an
// empty folder on the same file system, by the copy engine alone, by the whole copy operation
// (progress window offscreen, copying thread), by the procedure the Save button runs once its
// questions are answered (CopySelectedFiles on a shown window whose section lists the files, all
// selected, with the disc's checks of every source), by /bin/cp, and by /bin/cp followed by sync.
// The copy makes its data durable before it reports success, so cp + sync is the pair that does the
// same work; plain cp is printed beside it. The sources are read once before the runs so that
// every run reads them from the page cache; the file system is synced before each run so that
// no run pays for the write-back of the one before. Each way runs five times, interleaved in
// rotating order; the median is printed.
//
// (c) Cancel during a read of the disc that stalls for 3 s (the copy's source hook holds the first
// read of a 16 MiB file): the time from the click on Cancel to the progress window gone, against
// the stall itself, which is what the window waited when it waited for the read.
//
// Usage: bench_copy [--small|--cancel] [folder]   (default folder: $TMPDIR or /tmp; --small runs
//                                                  (b) only, --cancel (c) only)
//        bench_copy --save-once N [folder]  (one Save of N files of 4 KiB and nothing else, to be
//                                            watched with strace or callgrind)

#include "Stats.h"
#include "actions/CopySelectedFiles.h"
#include "config/AppState.h"
#include "controls/CheckBoxControl.h"
#include "controls/ImageControl.h"
#include "copy/CopyEngine.h"
#include "copy/qt/ShellCopy.h"
#include "forms/frmMainForm.h"
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"
#include "views/ButtonDispatch.h"

#include "copy/qt/CopyProgressWindow.h"

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_copy: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void WriteFile(const fs::path& p, size_t size, unsigned seed) {
    const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Die("create " + p.native());
    std::vector<char> buf(std::min<size_t>(size, size_t{8} << 20));
    uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    size_t left = size;
    while (left > 0) {
        for (size_t i = 0; i < buf.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&buf[i], &x, std::min<size_t>(8, buf.size() - i));
        }
        const size_t n = std::min(left, buf.size());
        if (write(fd, buf.data(), n) != static_cast<ssize_t>(n))
            Die("write " + p.native());
        left -= n;
    }
    if (close(fd) != 0)
        Die("close " + p.native());
}

// Reads the files once so that every run finds them in the page cache.
void Warm(const std::vector<fs::path>& files) {
    std::vector<char> buf(size_t{8} << 20);
    for (const fs::path& p : files) {
        const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Die("open " + p.native());
        while (read(fd, buf.data(), buf.size()) > 0) {
        }
        close(fd);
    }
}

void SyncFileSystem(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0)
        Die("syncfs");
    close(fd);
}

// Answers yes to everything; counts nothing.
class QuietObserver : public CopyObserver {
public:
    ReplaceAnswer AskReplace(const fs::path&, const fs::path&) override {
        return ReplaceAnswer::Yes;
    }
    ErrorAnswer AskError(const fs::path& s, const fs::path&, const std::string& reason) override {
        std::fprintf(stderr, "bench_copy: %s: %s\n", s.c_str(), reason.c_str());
        return ErrorAnswer::Cancel;
    }
};

void RunEngine(const std::vector<fs::path>& files, const fs::path& dest) {
    QuietObserver o;
    const CopyResult r = CopyFilesInto(files, dest, o);
    if (r.anyOperationsAborted)
        Die("engine copy failed");
}

void RunOperation(const std::vector<fs::path>& files, const fs::path& dest) {
    std::vector<std::string> items(files.begin(), files.end());
    std::string d = dest.native();
    d.append(2, '\0');
    ScriptedMessageBoxService boxes;
    const CopyOutcome r = RunCopyOperation(JoinNulList(items), d, nullptr, boxes);
    if (r.result != 0 || r.anyOperationsAborted || !boxes.shown.empty())
        Die("copy operation failed");
}

// The launcher's window on a disc whose one section is the folder of the files, opened, with
// every file selected: the state in which the user presses Save.
class SaveWindow {
public:
    explicit SaveWindow(const fs::path& folder) {
        const fs::path disc = folder.parent_path();
        std::ofstream(disc / "QV_Resources.ini")
            << "[INIT]\r\nBook=Bench\r\nDefaultFolder=C:\\Bench\r\nISBNID=1\r\n"
               "URL=www.x.com\r\nShow_Oka0=1\r\nOka0_Image=manual.gif\r\n"
               "Oka0_Abbreviation=B\r\nOka0_Folder="
            << folder.filename().native() << "\r\nOka0_Heading=B\r\nwelcome_text1=a\r\n"
            << "welcome_text2=b\r\n";
        form_ =
            CreateMainForm(state_, messages_,
                           DiscPaths{disc.native() + "/", (disc / "QV_Resources.ini").native()});
        form_->imgOka[0]->onMouseMove();
        DispatchButtonClick(*form_);
        form_->chkSelectAll->SetValue(true);
        messages_.shown.clear(); // start-up's report of the pictures this disc does not have
    }
    void Save(const fs::path& dest) {
        CopySelectedFiles(*form_, dest.native(), form_.get());
        if (!messages_.shown.empty())
            Die("Save failed: " + messages_.shown.front().text);
    }

private:
    AppState state_;
    ScriptedMessageBoxService messages_;
    std::unique_ptr<frmMainForm> form_;
};

void RunCp(const std::vector<fs::path>& files, const fs::path& dest) {
    std::vector<std::string> args{"cp"};
    for (const fs::path& f : files)
        args.push_back(f.native());
    args.push_back(dest.native() + "/");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        Die("fork");
    if (pid == 0) {
        execv("/bin/cp", argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Die("cp failed");
}

void RunCpSync(const std::vector<fs::path>& files, const fs::path& dest) {
    RunCp(files, dest);
    sync();
}

struct Way {
    const char* name;
    std::function<void(const std::vector<fs::path>&, const fs::path&)> run;
    std::vector<double> seconds;
};

void Measure(const char* title, const std::vector<fs::path>& files, const fs::path& work,
             uint64_t bytes, SaveWindow* window) {
    std::vector<Way> ways{{"engine alone", RunEngine, {}},
                          {"through the copy window", RunOperation, {}},
                          {"cp", RunCp, {}},
                          {"cp + sync", RunCpSync, {}}};
    if (window)
        ways.push_back(
            {"Save (CopySelectedFiles)",
             [window](const std::vector<fs::path>&, const fs::path& dest) { window->Save(dest); },
             {}});
    constexpr int kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        // A different way goes first in each round, so none pays for starting cold every time.
        for (size_t k = 0; k < ways.size(); ++k) {
            Way& w = ways[(k + static_cast<size_t>(round)) % ways.size()];
            const fs::path dest = work / "dest";
            fs::remove_all(dest);
            fs::create_directory(dest);
            SyncFileSystem(work);
            const auto t0 = std::chrono::steady_clock::now();
            w.run(files, dest);
            const auto t1 = std::chrono::steady_clock::now();
            w.seconds.push_back(std::chrono::duration<double>(t1 - t0).count());
            fs::remove_all(dest);
        }
    }
    const double cp = Median(ways[2].seconds);
    const double cpSync = Median(ways[3].seconds);
    std::printf("%s (%zu files, %.1f MiB), median of %d runs; throughput ratio against cp and "
                "against cp + sync (above 1 is faster):\n",
                title, files.size(), static_cast<double>(bytes) / (1 << 20), kRounds);
    for (const Way& w : ways) {
        const double s = Median(w.seconds);
        std::printf("  %-30s %8.3f s  %8.1f MiB/s  vs cp %.2fx  vs cp + sync %.2fx, per round "
                    "%s\n",
                    w.name, s, static_cast<double>(bytes) / (1 << 20) / s, cp / s, cpSync / s,
                    RatioWithSpread(ways[3].seconds, w.seconds).c_str());
    }
    std::fflush(stdout);
}

// The first read of a source blocks for kStall, or until Release.
class Stall {
public:
    static constexpr auto kStall = std::chrono::seconds(3);
    ssize_t Read(int fd, char* buf, size_t n, uint64_t offset) {
        {
            std::unique_lock lock(mutex_);
            if (!entered_) {
                entered_ = true;
                onEnter();
                changed_.wait_for(lock, kStall, [this] { return released_; });
            }
        }
        return pread(fd, buf, n, static_cast<off_t>(offset));
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::function<void()> onEnter;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

void MeasureCancel(const fs::path& work) {
    fs::create_directory(work / "stall");
    const fs::path source = work / "stall" / "stalled.bin";
    WriteFile(source, size_t{16} << 20, 7);
    const fs::path dest = work / "stall-dest";
    constexpr int kRounds = 5;
    std::vector<double> gone;
    for (int round = 0; round < kRounds; ++round) {
        fs::remove_all(dest);
        fs::create_directory(dest);
        auto stall = std::make_shared<Stall>();
        const std::weak_ptr<Stall> watch = stall;
        CopyProgressWindow* window = nullptr;
        std::chrono::steady_clock::time_point clicked;
        stall->onEnter = [&] {
            QMetaObject::invokeMethod(
                window,
                [&] {
                    clicked = std::chrono::steady_clock::now();
                    window->CancelButton()->click();
                },
                Qt::QueuedConnection);
        };
        CopyOperationHooks hooks;
        hooks.windowShown = [&window](CopyProgressWindow& w) { window = &w; };
        hooks.readSource = [stall](int fd, char* buf, size_t n, uint64_t offset) {
            return stall->Read(fd, buf, n, offset);
        };
        std::string d = dest.native();
        d.append(2, '\0');
        ScriptedMessageBoxService boxes;
        const CopyOutcome r =
            RunCopyOperation(JoinNulList({source.native()}), d, nullptr, boxes, hooks);
        const auto t1 = std::chrono::steady_clock::now();
        if (r.result != 0 || !r.anyOperationsAborted || !fs::is_empty(dest))
            Die("the cancelled copy left something behind");
        gone.push_back(std::chrono::duration<double>(t1 - clicked).count());
        // Let the read return and the copying thread end before the next round.
        hooks = {};
        stall->Release();
        stall.reset();
        while (!watch.expired())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!fs::is_empty(dest))
            Die("the copying thread wrote after the cancel");
    }
    const double stall = std::chrono::duration<double>(Stall::kStall).count();
    std::printf("(c) Cancel during a read that stalls for %.1f s, median of %d runs:\n"
                "  %-30s %8.3f s  (the stall %.3f s; %.1fx sooner, per round %s)\n",
                stall, kRounds, "Cancel to the window gone", Median(gone), stall,
                stall / Median(gone),
                RatioWithSpread(std::vector<double>(gone.size(), stall), gone).c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    bool smallOnly = false;
    bool cancelOnly = false;
    int saveOnce = 0;
    std::string base = getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp";
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--small")
            smallOnly = true;
        else if (std::string(argv[i]) == "--cancel")
            cancelOnly = true;
        else if (std::string(argv[i]) == "--save-once" && i + 1 < argc)
            saveOnce = std::max(1, std::atoi(argv[++i]));
        else
            base = argv[i];
    }
    std::string tmpl = (fs::path(base) / "bench-copy-XXXXXX").native();
    if (!mkdtemp(tmpl.data()))
        Die("mkdtemp in " + base);
    const fs::path work = tmpl;
    struct statvfs vfs;
    if (statvfs(work.c_str(), &vfs) == 0)
        std::printf("working folder %s, %.1f GiB free\n", work.c_str(),
                    static_cast<double>(vfs.f_bavail) * vfs.f_frsize / (1ull << 30));

    if (cancelOnly) {
        MeasureCancel(work);
        std::error_code ec;
        fs::remove_all(work, ec);
        return 0;
    }
    const uint64_t bigSize = uint64_t{1} << 30;
    fs::create_directory(work / "big");
    const fs::path big = work / "big" / "one-gib.bin";
    if (!smallOnly && !saveOnce)
        WriteFile(big, bigSize, 1);
    fs::create_directory(work / "small");
    std::vector<fs::path> small;
    for (int i = 0; i < (saveOnce ? saveOnce : 10000); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file%05d.dat", i);
        small.push_back(work / "small" / name);
        WriteFile(small.back(), 4096, static_cast<unsigned>(i) + 2);
    }
    Warm(small);
    if (saveOnce) {
        SaveWindow window(work / "small");
        fs::create_directory(work / "dest");
        SyncFileSystem(work);
        const auto t0 = std::chrono::steady_clock::now();
        window.Save(work / "dest");
        const auto t1 = std::chrono::steady_clock::now();
        std::printf("Save of %d files of 4 KiB: %.3f s\n", saveOnce,
                    std::chrono::duration<double>(t1 - t0).count());
        std::error_code ec;
        fs::remove_all(work, ec);
        return 0;
    }
    if (!smallOnly) {
        Warm({big});
        Measure("(a) one file of 1 GiB", {big}, work, bigSize, nullptr);
    }
    SaveWindow window(work / "small");
    Measure("(b) 10,000 files of 4 KiB", small, work, uint64_t{4096} * small.size(), &window);
    if (!smallOnly)
        MeasureCancel(work);

    std::error_code ec;
    fs::remove_all(work, ec);
    return 0;
}
