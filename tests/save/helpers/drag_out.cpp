// A drag of files out of the launcher's file list onto a window that takes drops, run in a
// process of its own on the toolkit's minimal platform: its drag and drop is the toolkit's own,
// within the process, so the drag runs for real without a display (the offscreen platform ends
// every drag at once). The pointer comes as the platform delivers it: a press on the first file
// named, a move sideways past the drag distance, then a move onto the drop window and the release
// there.
//
// Usage: drag_out DISC CACHE ACTION NAME...
//   DISC   a disc folder or disc image; CACHE the image cache folder
//   ACTION "copy" or "move": the action the drop asks for
//   NAME   files of the first section to select, each as hex of its bytes; the first is pressed
// Prints, each value as hex of its bytes: "format NAME DATA" for each form the drop received,
// "possible N" and "dropped N" (the drop's actions as numbers), "selected NAME" for each file
// selected after the drag, and "boxes N", the message boxes shown.

#include "disc/DiscAccess.h"
#include "disc/DiscLocation.h"
#include "image/ImageCache.h"
#include "startup/MainWindow.h"
#include "views/ButtonDispatch.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string Hex(const QByteArray& bytes) {
    return bytes.toHex().toStdString();
}

class DropTarget : public QWidget {
public:
    explicit DropTarget(bool move) : move_(move) { setAcceptDrops(true); }
    int drops = 0;
    std::vector<std::pair<QString, QByteArray>> forms;
    int possible = 0;
    int dropped = 0;

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { e->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* e) override { e->acceptProposedAction(); }
    void dropEvent(QDropEvent* e) override {
        ++drops;
        for (const QString& f : e->mimeData()->formats())
            forms.emplace_back(f, e->mimeData()->data(f));
        possible = static_cast<int>(e->possibleActions());
        // A file manager asked to move (Shift held) asks for the move: the offer allows the
        // copy only.
        if (move_)
            e->setDropAction(Qt::MoveAction);
        dropped = static_cast<int>(e->dropAction());
        e->accept();
    }

private:
    bool move_;
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "minimal:enable_fonts", 1);
    if (argc < 5) {
        std::fprintf(stderr, "usage: drag_out DISC CACHE ACTION NAME...\n");
        return 2;
    }
    QApplication app(argc, argv);
    const DiscLocationResult found = LocateDisc(std::filesystem::path("/nonexistent/QV_Resources"),
                                                std::filesystem::path(argv[1]));
    if (!found.location) {
        std::fprintf(stderr, "drag_out: %s\n", found.error.c_str());
        return 2;
    }
    const DiscLocation& at = *found.location;
    DiscPaths paths(at.appFolder, at.configFile.string());
    if (at.image)
        paths.access = ImageDiscAccess(at.image, at.innerFolder, ResourceCache{argv[2]});
    AppState state;
    ScriptedMessageBoxService messages;
    auto form = CreateMainForm(state, messages, paths);
    form->move(0, 0);
    form->show();
    messages.shown.clear();
    form->imgOka[0]->onMouseMove();
    DispatchButtonClick(*form);
    FileListControl& list = *form->flbFileList;
    std::vector<std::string> names;
    for (int a = 4; a < argc; ++a)
        names.push_back(QByteArray::fromHex(argv[a]).toStdString());
    int pressed = -1;
    for (int i = 0; i < list.Count(); ++i) {
        list.SetSelected(i, std::find(names.begin(), names.end(), list.Name(i)) != names.end());
        if (list.Name(i) == names.front())
            pressed = i;
    }
    if (pressed < 0) {
        std::fprintf(stderr, "drag_out: %s is not listed\n", argv[4]);
        return 2;
    }
    DropTarget target(std::string(argv[3]) == "move");
    target.setGeometry(form->width() + 20, 40, 120, 120);
    target.show();
    QCoreApplication::processEvents();

    QWindow* window = form->windowHandle();
    const QPoint press = list.viewport()->mapTo(
        form.get(), list.visualRect(list.model()->index(pressed, 0)).center());
    QTest::mousePress(window, Qt::LeftButton, {}, press);
    // The drag runs its own loop from the move below (once the files are out of an image); the
    // pointer goes on from there.
    std::function<void()> onto = [&] {
        if (!list.findChild<QDrag*>()) {
            QTimer::singleShot(1, &target, onto);
            return;
        }
        QWindow* w = target.windowHandle();
        QTest::mouseMove(w, QPoint(60, 60));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(60, 60));
    };
    QTimer::singleShot(0, &target, onto);
    QTest::mouseMove(window, press + QPoint(QApplication::startDragDistance() + 30, 0));
    QCoreApplication::processEvents();

    if (target.drops != 1)
        std::printf("drops %d\n", target.drops);
    for (const auto& [name, data] : target.forms)
        std::printf("format %s %s\n", Hex(name.toUtf8()).c_str(), Hex(data).c_str());
    std::printf("possible %d\ndropped %d\n", target.possible, target.dropped);
    for (int i = 0; i < list.Count(); ++i)
        if (list.IsSelected(i)) {
            const std::string_view n = list.Name(i);
            std::printf("selected %s\n",
                        Hex(QByteArray(n.data(), static_cast<qsizetype>(n.size()))).c_str());
        }
    std::printf("boxes %zu\n", messages.shown.size());
    return 0;
}
