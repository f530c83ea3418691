#include "open/Desktop.h"

namespace {

// A viewer for text and Word documents, a program for Windows installers, a help viewer and a
// web browser (left out in the "no-browser" variant). PDF documents, slide decks and unknown
// data have no program.
std::vector<DesktopHandler> Handlers() {
    std::vector<DesktopHandler> h = {
        {"doc", {"text/plain", "application/msword"}},
        {"winexe", {"application/x-ms-dos-executable", "application/x-msdownload"}},
        {"help", {"application/vnd.ms-htmlhelp"}},
    };
    if (DesktopVariant() != "no-browser")
        h.push_back({"web", {"x-scheme-handler/http", "x-scheme-handler/https"}, "%u"});
    return h;
}

// Built before main: GLib reads the XDG variables once per process.
const DesktopEnvironment desktop(Handlers());

} // namespace

const DesktopEnvironment& Desktop() {
    return desktop;
}
