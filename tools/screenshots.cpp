// Renders the launcher's home view and one section view of a disc to PNG files:
//   qv_screenshots DISC_FOLDER OUT_FOLDER [SECTION]
// Message boxes are answered at once and not shown; the window is drawn offscreen.
#include "startup/MainWindow.h"
#include "system/MessageBoxService.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: qv_screenshots DISC_FOLDER OUT_FOLDER [SECTION 0-8]\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::string folder = argv[1];
    if (folder.back() != '/')
        folder += '/';
    const std::string out = argv[2];
    const int section = argc > 3 ? std::atoi(argv[3]) : 1;

    AppState state;
    ScriptedMessageBoxService messages;
    auto window = CreateMainForm(state, messages, DiscPaths{folder, folder + "QV_Resources.ini"});
    frmMainForm& form = *window;
    form.show();
    QApplication::processEvents();
    bool ok = form.grab().save(QString::fromStdString(out + "/home.png"));

    // Point at a section button and click it, as a teacher would.
    ImageControl* button = form.imgOka[static_cast<size_t>(section % 9)];
    button->onMouseMove();
    DispatchButtonClick(form);
    QApplication::processEvents();
    ok = form.grab().save(QString::fromStdString(out + "/section.png")) && ok;
    for (const auto& box : messages.shown)
        std::fprintf(stderr, "message: %s: %s\n", box.title.c_str(), box.text.c_str());
    if (!ok) {
        std::fprintf(stderr, "qv_screenshots: cannot write the pictures to %s\n", out.c_str());
        return 1;
    }
    return 0;
}
