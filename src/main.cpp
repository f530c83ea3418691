#include "controls/Geometry.h"
#include "controls/ModalRunner.h"
#include "controls/QtMessageBoxService.h"
#include "copy/qt/EndOnSignals.h"
#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "startup/CheckDisc.h"
#include "startup/CreateApplication.h"
#include "startup/EarlyDiscSearch.h"
#include "startup/FindDiscToOpen.h"
#include "startup/MainWindow.h"
#include "system/DriveKind.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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
    // A check of a disc opens no window and needs no display.
    if (IsCheckCommand(argc, argv))
        return RunCheckCommand(argc, argv);
    if (!HasDisplay()) {
        std::fprintf(stderr, "QV_Resources needs a graphical display, and none is set "
                             "(DISPLAY and WAYLAND_DISPLAY are empty).\n");
        return 1;
    }
    const auto executable = RunningExecutable();
    EarlyDiscSearch early(executable, argc, argv);
    const auto app = CreateApplication(argc, argv);
    QtMessageBoxService messages;
    if (argc > 2) {
        TellStartFailure(messages, "usage: QV_Resources [DISC]  (a disc folder, a disc image, or "
                                   "the disc's launcher or .ini file)");
        return 2;
    }
    if (!executable) {
        TellStartFailure(messages, "QV_Resources cannot tell where its own program file is.");
        return 1;
    }
    std::optional<std::filesystem::path> argument;
    if (argc > 1)
        argument = std::filesystem::path(argv[1]);
    ExecModalRunner modals;
    const StartDecision start = FindDiscToOpen(
        {*executable, argument, ReadMountTable(), early.Take(argument)}, messages, modals);
    if (!start.disc)
        return start.exitStatus;

    // From here on, a signal to end cancels a running copy and waits for it, so that nothing
    // half-written stays; the program then ends through its event loop.
    std::string signalError;
    if (!EndOnTerminationSignals(*app, signalError))
        std::fprintf(stderr, "QV_Resources: %s\n", signalError.c_str());
    AppState state;
    DiscPaths disc(start.disc->appFolder, start.disc->configFile.string());
    if (start.disc->image)
        disc.access =
            ImageDiscAccess(start.disc->image, start.disc->innerFolder, DefaultResourceCache());
    auto form = CreateMainForm(state, messages, disc);
    CenterOnScreen(form.get());
    form->show();
    return app->exec();
}
