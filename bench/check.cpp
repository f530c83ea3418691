// Time to check a disc folder of 10,000 files (CheckDisc: configuration, pictures, every
// section's lists, custom entries, and the walk of every entry) against the time to list every
// folder of the same disc once (ListFolder), in the same run, in wall-clock and processor time;
// and the same for the sample disc.
//
// Usage: bench_check
//   writes the 10,000-file disc (the sample disc's .ini and pictures, its sections filled with
//   chapters and sub-chapters) to a temporary folder and removes it afterwards.

#include "disc/DirectoryListing.h"
#include "startup/CheckDisc.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double CpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median wall-clock and processor milliseconds of `runs` runs of f.
template <typename F> std::pair<double, double> MedianMillis(F&& f, int runs) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const double c0 = CpuMillis();
        f();
        cpu.push_back(CpuMillis() - c0);
        wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return {Median(wall), Median(cpu)};
}

// The sample disc's .ini and pictures; its eight folder sections hold `files` files in total,
// in chapters of sub-chapters, one file in fifty with an execute bit (as copies from some
// file systems have), plus the custom entries' and the help file.
void WriteDisc(const fs::path& root, int files) {
    const fs::path sample = QV_SAMPLE_DISC;
    fs::copy(sample / "buttons", root / "buttons", fs::copy_options::recursive);
    fs::copy_file(sample / "QV_Resources.ini", root / "QV_Resources.ini");
    for (const char* f : {"QV_Help.htm", "acrobat_installer.exe", "powerpoint_installer.exe"})
        fs::copy_file(sample / f, root / f);
    fs::copy(sample / "Web", root / "Web", fs::copy_options::recursive);
    const char* sections[] = {
        "Manual", "Slides", "Resources/TestBank", "Resources/Images", "Labs", "Syllabus",
        "Data",   "Video"};
    const char* extensions[] = {".pdf", ".ppt", ".doc", ".txt", ".htm"};
    int written = 0;
    for (int i = 0; written < files; ++i) {
        const fs::path folder = root / sections[i % 8] / ("Chapter " + std::to_string(i / 8 % 25)) /
                                ("Part " + std::to_string(i / 200));
        fs::create_directories(folder);
        for (int k = 0; k < 20 && written < files; ++k, ++written) {
            const fs::path file =
                folder / ("Document " + std::to_string(written) + extensions[written % 5]);
            std::ofstream(file) << "content " << written << "\n";
            if (written % 50 == 0)
                fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add);
        }
    }
}

std::size_t ListEveryFolder(const fs::path& root) {
    std::size_t n = 0;
    std::vector<fs::path> pending = {root};
    while (!pending.empty()) {
        const fs::path folder = pending.back();
        pending.pop_back();
        FolderEntries entries;
        std::string error;
        ListFolder(folder, nullptr, entries, error);
        n += entries.files.size();
        for (size_t i = 0; i < entries.folders.size(); ++i)
            pending.push_back(folder / entries.folders[i]);
    }
    return n;
}

void Report(const char* name, const fs::path& disc) {
    const fs::path launcher = "/opt/qv/QV_Resources";
    DiscCheck check;
    const auto [firstMs, firstCpu] = MedianMillis([&] { check = CheckDisc(launcher, disc); }, 1);
    const auto [checkMs, checkCpu] = MedianMillis([&] { check = CheckDisc(launcher, disc); }, 15);
    std::size_t listed = 0;
    const auto [listMs, listCpu] = MedianMillis([&] { listed = ListEveryFolder(disc); }, 15);
    int counts[3] = {0, 0, 0};
    for (const Finding& f : check.findings)
        ++counts[static_cast<int>(f.severity)];
    std::printf("%s: %zu files, status %d, %d errors, %d warnings, %d notes\n", name, listed,
                check.status, counts[0], counts[1], counts[2]);
    std::printf("  check: first %.1f ms (%.1f ms of processor time), median %.1f ms (%.1f ms "
                "processor)\n",
                firstMs, firstCpu, checkMs, checkCpu);
    std::printf("  listing every folder once: %.2f ms (%.2f ms processor); ratio of processor "
                "times %.1f\n",
                listMs, listCpu, checkCpu / listCpu);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    char tmpl[] = "/tmp/bench-check-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = tmpl;
    WriteDisc(root, 10000);
    Report("sample disc", QV_SAMPLE_DISC);
    Report("10,000-file disc", root);
    fs::remove_all(root);
    return 0;
}
