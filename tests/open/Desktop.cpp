#include "open/Desktop.h"

namespace {

// A viewer for text and Word documents, a program for Windows installers (left out in the
// "software-centre" variants, as on most Linux desktops), a help viewer and a web browser (left
// out in the "no-browser" variant). PDF documents, slide decks and unknown data have no program.
std::vector<DesktopHandler> Handlers() {
    std::vector<DesktopHandler> h = {
        {"doc", {"text/plain", "application/msword"}},
        {"help", {"application/vnd.ms-htmlhelp"}},
    };
    if (DesktopVariant().rfind("software-centre", 0) != 0)
        h.push_back({"winexe", {"application/x-ms-dos-executable", "application/x-msdownload"}});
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
