// A copy run in a process of its own, for tests that end it with a signal or give it a file-size
// limit. It catches the signals to end exactly as the program does, then copies the sources
// into the destination through the copy operation, answering every question with its first
// button. When it ends it prints the boxes shown, one "title: text" line each.
//
// Usage: copy_child MODE DEST [SOURCE...]
//   copy        copy slowly (20 ms after each MiB) and write one byte to fd 3 once the first
//               MiB is written; the test then sends a signal
//   copy-named  the same, with temporary files that have a hidden name from the start
//   idle        copy nothing: write one byte to fd 3 once the event loop runs
//   limit       copy at full speed under a file-size limit of 1 MiB, then quit

#include "copy/qt/EndOnSignals.h"
#include "copy/qt/ShellCopy.h"
#include "system/MessageBoxService.h"

#include <QApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void TellReady() {
    const char byte = 'r';
    (void)!write(3, &byte, 1);
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: copy_child MODE DEST [SOURCE...]\n");
        return 2;
    }
    const std::string mode = argv[1];
    QApplication app(argc, argv);
    std::string error;
    if (!EndOnTerminationSignals(app, error)) {
        std::fprintf(stderr, "copy_child: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> sources(argv + 3, argv + argc);
    std::string sourceList;
    for (const std::string& s : sources) {
        sourceList += s;
        sourceList += '\0';
    }
    sourceList += '\0';
    std::string dest = argv[2];
    dest.append(2, '\0');

    ScriptedMessageBoxService boxes;
    CopyOperationHooks hooks;
    bool told = false;
    if (mode == "copy" || mode == "copy-named") {
        hooks.pieceBytes = 1 << 20;
        hooks.namedTempFiles = mode == "copy-named";
        hooks.bytesDone = [&](uint64_t) {
            if (!told)
                TellReady();
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        };
    } else if (mode == "limit") {
        struct rlimit lim;
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 1 << 20;
        setrlimit(RLIMIT_FSIZE, &lim);
    } else if (mode != "idle") {
        std::fprintf(stderr, "copy_child: unknown mode %s\n", mode.c_str());
        return 2;
    }

    QTimer::singleShot(0, &app, [&] {
        if (mode == "idle") {
            TellReady();
            return;
        }
        ShellCopyFile(sourceList, dest, nullptr, boxes, hooks);
        if (mode == "limit")
            QCoreApplication::quit();
    });
    const int code = QApplication::exec();
    for (const MessageBoxRequest& b : boxes.shown) {
        std::string text = b.title + ": " + b.text;
        for (char& c : text)
            if (c == '\r' || c == '\n')
                c = ' ';
        std::printf("%s\n", text.c_str());
    }
    return code;
}
