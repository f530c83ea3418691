/*
 * Times how long a window takes to repaint after the pointer moves, and provides a bare Qt window
 * as the reference. TimeBareHover parks the pointer off the picture, lets events settle, then
 * moves it on and runs the event loop until the window's PaintWatch is set. Depending on the load
 * mode, that flag is set by paintEvent or by the event filter on the child label.
 */
#include "HoverTiming.h"

#include "WindowTiming.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <cstdio>

void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

double MoveUntilPainted(QWidget* window, QPoint pos, PaintWatch& watch, double timeoutSeconds) {
    // Cleared right before the move, so an earlier paint cannot end the wait.
    watch.painted = false;
    const auto t0 = BenchClock::now();
    QTest::mouseMove(window->windowHandle(), pos);
    while (!watch.painted && Seconds(t0, BenchClock::now()) < timeoutSeconds)
        QApplication::processEvents();
    const auto t1 = BenchClock::now();
    if (!watch.painted)
        std::fprintf(stderr, "no repaint within %.1f s of the pointer's move\n", timeoutSeconds);
    return Seconds(t0, t1);
}

BareHoverWindow::BareHoverWindow(const QString& background, const QString& picture, QRect rect,
                                 HoverLoad load)
    : background_(background), path_(picture), picture_(picture), rect_(rect), load_(load) {
    setFixedSize(640, 480);
    // Without tracking, Qt reports moves only while a button is held.
    setMouseTracking(true);
    if (load_ == HoverLoad::IntoLabel) {
        label_ = new QLabel(this);
        label_->setGeometry(rect_);
        label_->setMouseTracking(true);
        label_->installEventFilter(&watch);
        label_->hide();
    }
}

// The picture is not loaded here: EachTime and IntoLabel read path_ when the pointer next enters
// the rectangle.
void BareHoverWindow::SetTarget(const QString& picture, QRect rect) {
    path_ = picture;
    rect_ = rect;
    if (label_)
        label_->setGeometry(rect_);
}

void BareHoverWindow::mouseMoveEvent(QMouseEvent* e) {
    const bool over = rect_.contains(e->position().toPoint());
    // Only crossing the rectangle's edge does any work; moves within it cause no repaint.
    if (over == over_)
        return;
    over_ = over;
    if (load_ == HoverLoad::IntoLabel) {
        if (over) {
            label_->setPixmap(QPixmap::fromImage(QImage(path_)));
            label_->show();
        } else {
            label_->hide();
        }
        return;
    }
    if (over && load_ == HoverLoad::EachTime)
        picture_ = QPixmap::fromImage(QImage(path_)); // QPixmap(path) would be cached
    // Used on leaving as well, where it draws the background over the picture.
    update(rect_);
}

void BareHoverWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
    // A repaint of the background alone must not count as the hover's paint.
    if (over_ && load_ != HoverLoad::IntoLabel) {
        p.drawPixmap(rect_.topLeft(), picture_);
        watch.painted = true;
    }
}

double TimeBareHover(BareHoverWindow& w, QRect rect) {
    // Starting outside makes the next move an entry; if over_ were still true, nothing would be
    // repainted and the wait would time out.
    QTest::mouseMove(w.windowHandle(), kBareArea);
    Settle();
    return MoveUntilPainted(&w, rect.center(), w.watch);
}
