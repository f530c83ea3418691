// An extraction out of a disc image run in a process of its own, for the test that ends it with
// a signal. It catches the signals to end exactly as the program does, then takes the file out
// of the image as opening it does (worker thread, progress window), writing one byte to fd 3
// once the first bytes are written. It prints "opened PATH" when the extraction ran to its end
// (where the program would start the viewer), or "nothing started".
//
// Usage: extract_child IMAGE CACHE PATH-IN-IMAGE [stall]
//   stall  the extraction's read of the middle of the file's data blocks for half a minute:
//          write the byte to fd 3 once it blocks, and a line to standard output should it return

#include "copy/qt/EndOnSignals.h"
#include "copy/qt/ProgressTask.h"
#include "disc/DiscAccess.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"
#include "system/ReadAt.h"

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const bool stall = argc == 5 && std::string(argv[4]) == "stall";
    if (argc != 4 && !stall) {
        std::fprintf(stderr, "usage: extract_child IMAGE CACHE PATH-IN-IMAGE [stall]\n");
        return 2;
    }
    QApplication app(argc, argv);
    std::string error;
    if (!EndOnTerminationSignals(app, error)) {
        std::fprintf(stderr, "extract_child: %s\n", error.c_str());
        return 2;
    }
    std::shared_ptr<const DiscImage> image = DiscImage::Open(argv[1], error);
    if (!image) {
        std::fprintf(stderr, "extract_child: %s\n", error.c_str());
        return 2;
    }
    const auto disc = ImageDiscAccess(image, "", ResourceCache{argv[2]});
    const std::string path = disc->AppFolder() + argv[3];
    if (stall) {
        // A pipe that no one writes to: the read blocks until the process ends.
        int never[2];
        if (pipe2(never, O_CLOEXEC) != 0) {
            std::fprintf(stderr, "extract_child: cannot make a pipe\n");
            return 2;
        }
        // The middle of the file's data, which only its extraction reads.
        const auto id = image->Index().Find(argv[3]);
        if (!id) {
            std::fprintf(stderr, "extract_child: no %s in the image\n", argv[3]);
            return 2;
        }
        const std::uint64_t from = image->Index().At(*id).dataOffset + (64 << 10);
        const std::uint64_t to = image->Index().At(*id).dataOffset + image->Index().At(*id).size;
        ObserveReadsForTests(
            [fd = never[0], from, to](int, std::uint64_t offset, std::size_t size) {
                if (offset >= to || offset + size <= from)
                    return;
                const char byte = 's';
                (void)!write(3, &byte, 1);
                pollfd p{fd, POLLIN, 0};
                (void)poll(&p, 1, 30000);
                std::printf("the blocked read returned\n");
                std::fflush(stdout);
            });
    }
    QTimer::singleShot(0, &app, [&] {
        // Shared with the worker, which a stalled read keeps past the call.
        struct Extraction {
            ExtractProgress progress;
            std::optional<std::filesystem::path> real;
            std::string error;
        };
        const auto job = std::make_shared<Extraction>();
        std::atomic<bool> stop{false};
        std::thread watcher([&] {
            if (stall)
                return;
            while (!stop && job->progress.bytesDone == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const char byte = 'r';
            (void)!write(3, &byte, 1);
        });
        const TaskEnd end =
            RunWithProgress(nullptr, CopyProgressView{}, job->progress.bytesDone,
                            job->progress.bytesTotal, job->progress.cancel, [job, disc, path] {
                                job->real = disc->RealPath(path, false, job->error, &job->progress);
                            });
        stop = true;
        watcher.join();
        if (end == TaskEnd::Done && job->real) {
            std::printf("opened %s\n", job->real->c_str());
            QCoreApplication::exit(0);
        } else {
            std::printf("nothing started\n");
            if (end != TaskEnd::Ending)
                QCoreApplication::exit(1);
        }
        std::fflush(stdout);
    });
    return app.exec();
}
