#include "ui/QtMessageBoxService.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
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
    QApplication app(argc, argv);
    AppState state;
    QtMessageBoxService messages;
    DiscPaths disc{std::string(argc > 1 ? argv[1] : "."), ""};
    frmMainForm form(state, messages, disc);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
    }
    form.show();
    return app.exec();
}
