#include "controls/Geometry.h"
#include "controls/QtMessageBoxService.h"
#include "platform/DiscLocation.h"
#include "startup/MainWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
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
    if (!HasDisplay()) {
        std::fprintf(stderr, "QV_Resources needs a graphical display, and none is set "
                             "(DISPLAY and WAYLAND_DISPLAY are empty).\n");
        return 1;
    }
    if (argc > 2) {
        std::fprintf(stderr, "usage: QV_Resources [DISC]  (a disc folder, or the disc's "
                             "launcher or .ini file)\n");
        return 2;
    }
    const auto executable = RunningExecutable();
    if (!executable) {
        std::fprintf(stderr, "QV_Resources cannot tell where its own program file is.\n");
        return 1;
    }
    std::optional<std::filesystem::path> argument;
    if (argc > 1)
        argument = std::filesystem::path(argv[1]);
    const DiscLocationResult found = LocateDisc(*executable, argument);
    if (!found.location) {
        std::fprintf(stderr, "%s\n", found.error.c_str());
        return 1;
    }

    QApplication app(argc, argv);
    AppState state;
    QtMessageBoxService messages;
    auto form = CreateMainForm(
        state, messages, DiscPaths{found.location->appFolder, found.location->configFile.string()});
    CenterOnScreen(form.get());
    form->show();
    return app.exec();
}
