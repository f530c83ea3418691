// Disc images: (a) opening an image of 10,000 files (the directory tree read into the index,
// straight from the directory records) against the image library's walk of every entry, and the
// index's memory per file; (a') opening a section of 10,000 files (the image opened and
// the section's folder listed) from a UDF image (genisoimage -udf, names only in UDF) against
// the same from an ISO 9660 image with Rock Ridge and Joliet names, as a ratio (goal <= 1.5); (b)
// one 1 GiB file out of an image into the resource cache, against `bsdtar -xf` of the same file
// into a folder on the same file system; (c) the same file saved out of the image by the copy
// (CopyFilesInto, which ends with a flush of the destination's file system), against `bsdtar -xf`
// into the same folder followed by the same flush. The image is read once before the runs so that
// every run reads it from the page cache; the file system is synced before each run. The
// 10,000-file image opens five times; the large file is read six times each way, interleaved;
// medians are printed.
//
// Usage: bench_image [folder [large|index]]   (folder: $TMPDIR or /tmp; "large": only the 1 GiB
// file; "index": only the 10,000-file images)

#include "RunTool.h"
#include "Stats.h"
#include "copy/CopyEngine.h"
#include "disc/ImageDisc.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"
#include "image/ImageCopySource.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "bench_image: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void Run(const std::vector<std::string>& argv) {
    if (const std::string failed = RunTool(argv); !failed.empty())
        Die(failed);
}

void WriteFile(const fs::path& p, std::size_t size, unsigned seed) {
    const int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        Die("create " + p.native());
    std::vector<char> buf(std::min<std::size_t>(size, std::size_t{8} << 20));
    std::uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
    std::size_t left = size;
    while (left > 0) {
        for (std::size_t i = 0; i < buf.size(); i += 8) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            std::memcpy(&buf[i], &x, std::min<std::size_t>(8, buf.size() - i));
        }
        const std::size_t n = std::min(left, buf.size());
        if (write(fd, buf.data(), n) != static_cast<ssize_t>(n))
            Die("write " + p.native());
        left -= n;
    }
    if (close(fd) != 0)
        Die("close " + p.native());
}

void MakeIso(const fs::path& tree, const fs::path& iso) {
    fs::remove(iso);
    Run({"xorriso", "-report_about", "FAILURE", "-rockridge", "on", "-joliet", "on", "-outdev",
         iso.native(), "-map", tree.native(), "/", "-commit"});
}

void Warm(const fs::path& p) {
    std::vector<char> buf(std::size_t{8} << 20);
    const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Die("open " + p.native());
    while (read(fd, buf.data(), buf.size()) > 0) {
    }
    close(fd);
}

void SyncFileSystem(const fs::path& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || syncfs(fd) != 0)
        Die("syncfs");
    close(fd);
}

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The large runs go in pairs, each way first as often as second: on a shared machine the
// second writer of a pair often pays for the first one's write-back.
constexpr int kRuns = 6;

std::unique_ptr<DiscImage>
OpenOrDie(const fs::path& iso, DiscImage::IsoIndexing indexing = DiscImage::IsoIndexing::Direct) {
    std::string error;
    auto image = DiscImage::Open(iso, error, indexing);
    if (!image) {
        std::fprintf(stderr, "bench_image: %s\n", error.c_str());
        std::exit(1);
    }
    return image;
}

void IndexOfManyFiles(const fs::path& work) {
    const fs::path tree = work / "many";
    for (int chapter = 0; chapter < 100; ++chapter) {
        const fs::path folder = tree / ("Chapter " + std::to_string(chapter + 1));
        fs::create_directories(folder);
        for (int f = 0; f < 100; ++f)
            WriteFile(folder / ("Lecture notes part " + std::to_string(f + 1) + ".pdf"), 100,
                      chapter * 100 + f);
    }
    const fs::path iso = work / "many.iso";
    MakeIso(tree, iso);
    Warm(iso);
    // Each way first as often as second; the image library's walk of every entry, which
    // indexed every image before, is the reference.
    std::vector<double> times, libraryTimes;
    std::size_t bytes = 0, entries = 0;
    for (int run = 0; run < 10; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool direct = (run + turn) % 2 == 0;
            (direct ? times : libraryTimes).push_back(Seconds([&] {
                const auto image = OpenOrDie(iso, direct ? DiscImage::IsoIndexing::Direct
                                                         : DiscImage::IsoIndexing::Library);
                bytes = image->Index().MemoryBytes();
                entries = image->Index().Size();
            }));
        }
    }
    std::printf("image of 10,000 files: opened and indexed in %.1f ms (median of %zu), through "
                "the image library's walk %.1f ms: ratio %s\n",
                Median(times) * 1000, times.size(), Median(libraryTimes) * 1000,
                RatioWithSpread(times, libraryTimes).c_str());
    std::printf("index memory: %zu bytes for %zu entries = %.1f bytes a file (goal <= 200)\n",
                bytes, entries, static_cast<double>(bytes) / 10000.0);
}

// One section folder of 10,000 files, opened from a UDF image and from an ISO 9660 image:
// the image opened and indexed, then the section listed. Runs alternate between the two.
void SectionOfManyFiles(const fs::path& work) {
    const fs::path tree = work / "section";
    fs::create_directories(tree / "Section");
    for (int f = 0; f < 10000; ++f)
        WriteFile(tree / "Section" / ("Lecture notes part " + std::to_string(f + 1) + ".pdf"), 100,
                  f);
    const fs::path iso = work / "section.iso";
    const fs::path udf = work / "section-udf.iso";
    MakeIso(tree, iso);
    fs::remove(udf);
    Run({"genisoimage", "-quiet", "-udf", "-o", udf.native(), tree.native()});
    Warm(iso);
    Warm(udf);
    auto open = [](const fs::path& image) {
        return Seconds([&] {
            const ImageDisc disc(OpenOrDie(image), ResourceCache{});
            FolderEntries entries;
            std::string error;
            if (!disc.ListAll("Section", entries, error) || entries.files.size() != 10000) {
                std::fprintf(stderr, "bench_image: the section of %s lists wrong: %s\n",
                             image.c_str(), error.c_str());
                std::exit(1);
            }
        });
    };
    std::vector<double> onIso, onUdf;
    for (int run = 0; run < 6; ++run) {
        if (run % 2) {
            onIso.push_back(open(iso));
            onUdf.push_back(open(udf));
        } else {
            onUdf.push_back(open(udf));
            onIso.push_back(open(iso));
        }
    }
    const double a = Median(onUdf), b = Median(onIso);
    std::printf("section of 10,000 files: UDF %.1f ms, ISO 9660 %.1f ms (medians of 6): "
                "ratio %.2f (goal <= 1.5)\n",
                a * 1000, b * 1000, a / b);
}

// Answers the copy's questions as a user who wants every file.
class SilentObserver : public CopyObserver {
public:
    ReplaceAnswer AskReplace(const fs::path&, const fs::path&) override {
        return ReplaceAnswer::YesToAll;
    }
    ErrorAnswer AskError(const fs::path& source, const fs::path&,
                         const std::string& reason) override {
        std::fprintf(stderr, "bench_image: cannot copy %s: %s\n", source.c_str(), reason.c_str());
        std::exit(1);
    }
};

void PrintRuns(const char* ours, const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t run = 0; run < a.size(); ++run)
        std::printf("  run %zu: %s %.0f ms, bsdtar %.0f ms\n", run + 1, ours, a[run] * 1000,
                    b[run] * 1000);
}

// The large file saved out of the image into one folder by the copy, and by bsdtar with a sync.
void CopyLargeFile(const fs::path& work, const fs::path& iso, const DiscImage& image) {
    const fs::path dest = work / "saved";
    fs::create_directories(dest);
    ResourceCache cache;
    cache.root = work / "cache";
    CopyOptions options;
    options.openSource = [&](const fs::path& source, CopySourceData& data, int& err) {
        return OpenImageCopySource(image, source.filename().native(), cache, data, err);
    };
    std::vector<double> ours, theirs;
    for (int run = 0; run < kRuns; ++run) {
        auto copy = [&] {
            SilentObserver observer;
            const CopyResult r = CopyFilesInto({iso / "video.bin"}, dest, observer, options);
            if (r.filesCopied != 1)
                Die("the copy did not copy");
        };
        auto bsdtar = [&] {
            Run({"bsdtar", "-xf", iso.native(), "-C", dest.native(), "video.bin"});
            SyncFileSystem(dest);
        };
        for (int turn = 0; turn < 2; ++turn) {
            fs::remove(dest / "video.bin");
            SyncFileSystem(work);
            if ((run + turn) % 2 == 0)
                ours.push_back(Seconds(copy));
            else
                theirs.push_back(Seconds(bsdtar));
        }
    }
    PrintRuns("copy", ours, theirs);
    const double a = Median(ours), b = Median(theirs);
    std::printf("copy 1 GiB out of an image: CopyFilesInto %.0f ms, bsdtar -xf + sync %.0f ms, "
                "speed %.2fx of bsdtar (goal >= 0.9x)\n",
                a * 1000, b * 1000, b / a);
}

void OneLargeFile(const fs::path& work) {
    const fs::path tree = work / "large";
    fs::create_directories(tree);
    WriteFile(tree / "video.bin", std::size_t{1} << 30, 7);
    const fs::path iso = work / "large.iso";
    MakeIso(tree, iso);
    fs::remove_all(tree);
    Warm(iso);
    const auto image = OpenOrDie(iso);
    const auto id = image->Index().Find("video.bin");
    if (!id)
        Die("video.bin missing");
    std::vector<double> ours, theirs;
    for (int run = 0; run < kRuns; ++run) {
        ResourceCache cache;
        cache.root = work / "cache";
        fs::remove_all(cache.root);
        fs::remove_all(work / "bsdtar");
        fs::create_directories(work / "bsdtar");
        SyncFileSystem(work);
        auto extract = [&] {
            std::string error;
            if (!ExtractFile(*image, *id, cache, error)) {
                std::fprintf(stderr, "bench_image: %s\n", error.c_str());
                std::exit(1);
            }
        };
        auto bsdtar = [&] {
            Run({"bsdtar", "-xf", iso.native(), "-C", (work / "bsdtar").native(), "video.bin"});
        };
        if (run % 2 == 0) {
            ours.push_back(Seconds(extract));
            SyncFileSystem(work);
            theirs.push_back(Seconds(bsdtar));
        } else {
            theirs.push_back(Seconds(bsdtar));
            SyncFileSystem(work);
            ours.push_back(Seconds(extract));
        }
    }
    PrintRuns("resource cache", ours, theirs);
    const double a = Median(ours), b = Median(theirs);
    std::printf("1 GiB out of an image: resource cache %.0f ms, bsdtar -xf %.0f ms, speed %.2fx "
                "of bsdtar (goal >= 0.9x)\n",
                a * 1000, b * 1000, b / a);
    fs::remove_all(work / "cache");
    fs::remove_all(work / "bsdtar");
    CopyLargeFile(work, iso, *image);
}

} // namespace

int main(int argc, char** argv) {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path base = argc > 1 ? fs::path(argv[1]) : fs::path(tmp && *tmp ? tmp : "/tmp");
    const fs::path work = base / ("qv-bench-image-" + std::to_string(getpid()));
    fs::create_directories(work);
    if (argc < 3 || std::string(argv[2]) != "large") {
        IndexOfManyFiles(work);
        SectionOfManyFiles(work);
    }
    if (argc < 3 || std::string(argv[2]) != "index")
        OneLargeFile(work);
    fs::remove_all(work);
    return 0;
}
