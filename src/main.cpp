#include "controls/Geometry.h"
#include "copy/qt/EndOnSignals.h"
#include "dialogs/ModalRunner.h"
#include "dialogs/QtMessageBoxService.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "startup/CheckDisc.h"
#include "startup/CommandLine.h"
#include "startup/CreateApplication.h"
#include "startup/EarlyDiscSearch.h"
#include "startup/FindDiscToOpen.h"
#include "startup/FontSetUpAhead.h"
#include "startup/MainWindow.h"
#include "system/DriveKind.h"
#include "system/Process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::string_view(platform) != "xcb" &&
        std::string_view(platform) != "wayland")
        return true; // offscreen, vnc and the like need no display
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

} // namespace

int main(int argc, char** argv) {
    // malloc gives a block of 128 KiB or more a mapping of its own, returned when it is freed,
    // and raises that size to the largest such block freed so far. After a large block freed at
    // start-up (a background's 32-bit pixels, 1.2 MiB, when they are turned into indices),
    // every block up to that size would come from the heap, where the freed ones stay resident
    // between those still in use. The size stays at its first value instead (0.1 MiB less at
    // the peak even when the background is decoded straight into indices).
    KeepLargeBlocksMapped(128 * 1024);
    // A check of a disc opens no window and needs no display.
    if (IsCheckCommand(argc, argv))
        return RunCheckCommand(argc, argv);
    // The command line first: --help, --version and a wrong option need no display.
    const CommandLine command = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (command.mode) {
    case CommandLine::Mode::Help:
        std::fputs(UsageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Mode::Version:
        std::fputs(VersionText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLine::Mode::Invalid:
        std::fprintf(stderr, "%s\n", command.error.c_str());
        return 2;
    case CommandLine::Mode::Run:
        break;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "QV_Resources needs a graphical display, and none is set "
                             "(DISPLAY and WAYLAND_DISPLAY are empty).\n");
        return 1;
    }
    FontSetUpAhead fonts;
    const auto executable = RunningExecutable();
    const std::optional<std::filesystem::path>& argument = command.disc;
    EarlyDiscSearch early(executable, argument);
    // The toolkit sees only the program's name: the disc argument is never taken for one of
    // its own options.
    int toolkitArgc = 1;
    char* toolkitArgv[] = {argv[0], nullptr};
    const auto app = CreateApplication(toolkitArgc, toolkitArgv);
    QtMessageBoxService messages;
    if (!executable) {
        TellStartFailure(messages, "QV_Resources cannot tell where its own program file is.");
        return 1;
    }
    ExecModalRunner modals;
    const StartDecision start = FindDiscToOpen(
        {*executable, argument, ReadMountTable(), early.Take(argument)}, messages, modals);
    if (!start.disc)
        return start.exitStatus;

    // From here on, a signal to end cancels a running copy or extraction out of an image and
    // waits a quarter of a second at most for it: one whose read of the disc stalls is left to
    // its thread, which drops what it wrote when the read returns, so that nothing half-written
    // stays. The program then ends through its event loop without waiting for that thread.
    std::string signalError;
    if (!EndOnTerminationSignals(*app, signalError))
        std::fprintf(stderr, "QV_Resources: %s\n", signalError.c_str());
    AppState state;
    DiscPaths disc(start.disc->appFolder, start.disc->configFile.string());
    if (start.disc->image)
        disc.access =
            ImageDiscAccess(start.disc->image, start.disc->innerFolder, DefaultResourceCache());
    auto form = CreateMainForm(state, messages, disc, [&fonts] { fonts.Wait(); });
    CenterOnScreen(form.get());
    form->show();
    return app->exec();
}
