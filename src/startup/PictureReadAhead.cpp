#include "startup/PictureReadAhead.h"

#include "disc/DiscAccess.h"
#include "pictures/PictureFile.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <system_error>
#include <thread>

namespace {

// Watches the window for its first paint; the reading starts once that paint is done.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget& window, std::shared_ptr<const DiscAccess> disc,
                    std::vector<std::string> paths)
        : QObject(&window), window_(window), disc_(std::move(disc)), paths_(std::move(paths)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched != &window_ || e->type() != QEvent::Paint || started_)
            return false;
        started_ = true;
        window_.removeEventFilter(this);
        QMetaObject::invokeMethod(
            this, [this] { Start(); }, Qt::QueuedConnection);
        return false;
    }

private:
    void Start() {
        // The thread has its own share of the disc and the paths; it is not waited for.
        try {
            std::thread([disc = disc_, paths = std::move(paths_)] {
                std::vector<std::string> found;
                found.reserve(paths.size());
                for (const std::string& path : paths)
                    found.push_back(disc->Find(path));
                disc->ReadAhead(found, kMaxPictureFileBytes);
            }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: the pictures are read when they are shown, as always.
        }
        deleteLater();
    }

    QWidget& window_;
    std::shared_ptr<const DiscAccess> disc_;
    std::vector<std::string> paths_;
    bool started_ = false;
};

} // namespace

void ReadAheadAfterFirstFrame(QWidget& window, std::shared_ptr<const DiscAccess> disc,
                              std::vector<std::string> paths) {
    if (disc && !paths.empty())
        new FirstFrameWatch(window, std::move(disc), std::move(paths));
}
