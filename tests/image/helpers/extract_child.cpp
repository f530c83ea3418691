// An extraction out of a disc image run in a process of its own, for the test that ends it with
// a signal. It catches the signals to end exactly as the program does, then takes the file out
// of the image as opening it does (worker thread, progress window), writing one byte to fd 3
// once the first bytes are written. It prints "opened PATH" when the extraction ran to its end
// (where the program would start the viewer), or "nothing started".
//
// Usage: extract_child IMAGE CACHE PATH-IN-IMAGE

#include "copy/qt/EndOnSignals.h"
#include "copy/qt/ProgressTask.h"
#include "disc/DiscAccess.h"
#include "image/DiscImage.h"
#include "image/ImageCache.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc != 4) {
        std::fprintf(stderr, "usage: extract_child IMAGE CACHE PATH-IN-IMAGE\n");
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
    QTimer::singleShot(0, &app, [&] {
        ExtractProgress progress;
        std::optional<std::filesystem::path> real;
        bool stop = false;
        std::thread watcher([&] {
            while (!stop && progress.bytesDone == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const char byte = 'r';
            (void)!write(3, &byte, 1);
        });
        const TaskEnd end = RunWithProgress(
            nullptr, CopyProgressView{}, progress.bytesDone, progress.bytesTotal, progress.cancel,
            [&] { real = disc->RealPath(path, false, error, &progress); });
        stop = true;
        watcher.join();
        if (end == TaskEnd::Done && real) {
            std::printf("opened %s\n", real->c_str());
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
