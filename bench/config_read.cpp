// Time to read a disc's whole configuration (LoadConfiguration: every setting of INIT, the
// custom entries, the reports to a scripted message service) against the time to read the
// same file's bytes once, in the same run; and the time for a file of 100,000 [ITEM_n]
// sections, fresh (written just now, so every read checks the bytes again until its times
// have settled) and settled.
//
// Usage: bench_config_read [file.ini]
//   default: sample-disc/QV_Resources.ini of the source tree (found above the program's
//   folder); without one, a realistic file written to a temporary folder.

#include "config/LoadConfiguration.h"
#include "disc/DiscLocation.h"
#include "system/MessageBoxService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `f` at least `minRuns` times and for at least `minSeconds`; median microseconds per run.
template <typename F> double MedianMicros(F&& f, int minRuns = 200, double minSeconds = 1.0) {
    std::vector<double> times;
    const auto start = Clock::now();
    while (static_cast<int>(times.size()) < minRuns ||
           std::chrono::duration<double>(Clock::now() - start).count() < minSeconds) {
        const auto t0 = Clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return Median(times);
}

std::size_t ReadBytesOnce(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st {};
    fstat(fd, &st);
    std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        const ssize_t n = read(fd, buffer.data() + got, buffer.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got == buffer.size())
            buffer.resize(buffer.size() * 2);
    }
    close(fd);
    return got;
}

std::size_t LoadOnce(const std::filesystem::path& file) {
    AppState state;
    ScriptedMessageBoxService boxes;
    const StartupConfiguration cfg = LoadConfiguration(file, state, boxes);
    return boxes.shown.size() + cfg.placedButtons.size() + state.CustomEntries.size();
}

// Waits until the file's times lie more than the reader's slack in the past, so that the
// figures show the settled case (a disc's file is always old).
void WaitUntilSettled(const std::filesystem::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0)
        return;
    const auto newest = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    if (now - newest < 4)
        std::this_thread::sleep_for(std::chrono::seconds(4 - (now - newest)));
}

std::filesystem::path FindSampleDisc() {
    const auto exe = RunningExecutable();
    if (!exe)
        return {};
    for (std::filesystem::path dir = exe->parent_path(); !dir.empty(); dir = dir.parent_path()) {
        const auto candidate = dir / "sample-disc" / "QV_Resources.ini";
        if (std::filesystem::exists(candidate))
            return candidate;
        if (dir == dir.root_path())
            break;
    }
    return {};
}

std::string RealisticIni() {
    std::string s = "[INIT]\r\nBook=Principles of Biology, 3rd Edition\r\n"
                    "DefaultFolder=C:\\Teaching Files\\Biology\r\nISBNID=978-0-00-000000-0\r\n"
                    "URL=www.example.com/biology3e\r\nshow_help=1\r\nhelpname=help.htm\r\n";
    for (int n = 0; n < 9; ++n) {
        const std::string k = std::to_string(n);
        s += "\r\nShow_Oka" + k + "=1\r\nOka" + k + "_Image=section" + k + ".gif\r\nOka" + k +
             "_Abbreviation=Section " + k + "\r\nOka" + k + "_Folder=Section" + k + "\r\nOka" + k +
             "_Heading=Section heading " + k + "\r\n";
    }
    s += "show_custom_items=1\r\nwelcome_text1=Welcome to the instructor's resources for\r\n"
         "welcome_text2=Choose a section on the left to browse, open or save its files.\r\n";
    for (int n = 1; n <= 3; ++n)
        s += "\r\n[ITEM_" + std::to_string(n) + "]\r\nname=Entry " + std::to_string(n) +
             "\r\nfile=entry" + std::to_string(n) + ".pdf\r\nbutton=open\r\n";
    return s;
}

std::string ManyItemsIni() {
    std::string s = RealisticIni();
    s.reserve(s.size() + 100000 * 60);
    for (int n = 4; n <= 100000; ++n)
        s += "[ITEM_" + std::to_string(n) + "]\r\nname=Entry " + std::to_string(n) +
             "\r\nfile=entry.pdf\r\n";
    return s;
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

} // namespace

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/bench-config-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path tmp = tmpl;

    std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : FindSampleDisc();
    if (file.empty()) {
        file = tmp / "QV_Resources.ini";
        WriteFile(file, RealisticIni());
    }
    WaitUntilSettled(file);

    std::printf("configuration file: %s (%ju bytes)\n", file.c_str(),
                static_cast<uintmax_t>(std::filesystem::file_size(file)));
    const double bytes = MedianMicros([&] { ReadBytesOnce(file); });
    const double load = MedianMicros([&] { LoadOnce(file); });
    std::printf("read the file's bytes once:      %9.1f us\n", bytes);
    std::printf("read the whole configuration:    %9.1f us  (%.1f x one read of the bytes)\n", load,
                load / bytes);

    const auto many = tmp / "many.ini";
    WriteFile(many, ManyItemsIni());
    std::printf("\n100,000 [ITEM_n] sections (%ju bytes; 32,766 entries are read):\n",
                static_cast<uintmax_t>(std::filesystem::file_size(many)));
    const auto t0 = Clock::now();
    LoadOnce(many);
    const double fresh = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    WaitUntilSettled(many);
    const double manyBytes = MedianMicros([&] { ReadBytesOnce(many); }, 20, 0.5) / 1000.0;
    const double settled = MedianMicros([&] { LoadOnce(many); }, 5, 0.5) / 1000.0;
    std::printf("read the file's bytes once:      %9.1f ms\n", manyBytes);
    std::printf("whole configuration, settled:    %9.1f ms  (%.1f x one read of the bytes)\n",
                settled, settled / manyBytes);
    std::printf("whole configuration, just written: %7.1f ms  (bytes checked on every read "
                "until the file's times have settled)\n",
                fresh);

    std::filesystem::remove_all(tmp);
    return 0;
}
