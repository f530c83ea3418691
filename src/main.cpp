#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    bool headless = platform && *platform && std::string_view(platform) != "xcb" &&
                    std::string_view(platform) != "wayland";
    if (!headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "QV_Resources needs a graphical display, and none is set "
                             "(DISPLAY and WAYLAND_DISPLAY are empty).\n");
        return 1;
    }
    QApplication app(argc, argv);
    return 0;
}
