// Processor time of the root search (the start on a disc's root, before any window) on hostile
// roots, against a reference measured in the same run: parsing one 64 MiB .ini in full, which is
// what the search once did for every candidate.
//   - 50 .ini files of 64 MiB each in a folder;
//   - 5,000 small .ini files in a folder;
//   - a disc image of 20 zisofs-compressed .ini files of 64 MiB each.
// The goal: every search well under a second of processor time, whatever the root holds.
//
// Usage: bench_root_search

#include "disc/DiscLocation.h"
#include "ini/IniFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

template <typename F> double Measure(F&& f) {
    const double start = ProcessorSeconds();
    f();
    return ProcessorSeconds() - start;
}

// A .ini file of `size` bytes: a section that is not INIT, then lines of a key up to the size.
void WriteIni(const fs::path& file, std::size_t size) {
    std::string line = "key=value value value value value value value value value\r\n";
    std::string bytes = "[Other]\r\n";
    bytes.reserve(size);
    while (bytes.size() + line.size() <= size)
        bytes += line;
    bytes.resize(size, ';');
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

int main() {
    constexpr std::size_t kLarge = std::size_t{64} << 20;
    char pattern[] = "/tmp/qv-bench-root-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path dir = pattern;

    fs::create_directories(dir / "large");
    WriteIni(dir / "large/Disc00.ini", kLarge);
    for (int i = 1; i < 50; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Disc%02d.ini", i);
        fs::copy_file(dir / "large/Disc00.ini", dir / "large" / name);
    }
    fs::create_directories(dir / "many");
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Disc%04d.ini", i);
        WriteIni(dir / "many" / name, 1024);
    }
    fs::create_directories(dir / "tree");
    for (int i = 0; i < 20; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Disc%02d.ini", i);
        fs::copy_file(dir / "large/Disc00.ini", dir / "tree" / name);
    }
    const std::string xorriso =
        "xorriso -report_about FAILURE -rockridge on -zisofs level=1:block_size=128k -outdev '" +
        (dir / "z.iso").native() + "' -map '" + (dir / "tree").native() +
        "' / -set_filter_r --zisofs / -- -commit >/dev/null 2>&1";
    const bool haveImage = std::system(xorriso.c_str()) == 0;

    std::string bytes;
    {
        std::ifstream in(dir / "large/Disc00.ini", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    bool parsed = false;
    const double reference = Measure([&] { parsed = IniDocument::Parse(bytes).HasSection("x"); });

    DiscLocationResult r;
    const double large = Measure([&] { r = LocateDiscInRoot(dir / "large", "QV_Resources"); });
    const double many = Measure([&] { r = LocateDiscInRoot(dir / "many", "QV_Resources"); });
    double image = -1;
    if (haveImage)
        image = Measure([&] { r = LocateDiscInImage(dir / "z.iso", "QV_Resources"); });

    std::printf("reference: parsing one 64 MiB .ini in full     %8.3f s processor time\n",
                reference);
    std::printf(
        "root of 50 .ini files of 64 MiB                  %8.3f s  (%.4f of the reference)\n",
        large, large / reference);
    std::printf(
        "root of 5,000 small .ini files                   %8.3f s  (%.4f of the reference)\n", many,
        many / reference);
    if (haveImage)
        std::printf("image of 20 compressed .ini files of 64 MiB      %8.3f s  (%.4f of the "
                    "reference)\n",
                    image, image / reference);
    else
        std::printf("image of 20 compressed .ini files: xorriso could not make it\n");
    const bool met = large < 1.0 && many < 1.0 && image < 1.0;
    std::printf("goal (each search under 1 s of processor time): %s\n", met ? "met" : "NOT MET");
    (void)parsed;
    fs::remove_all(dir);
    return met ? 0 : 1;
}
