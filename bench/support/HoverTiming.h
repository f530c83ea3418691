#pragma once

#include "PaintWatch.h"

#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QLabel;

// Helpers shared by the hover benchmarks.

// A point of the launcher's window (and of the bare windows) over no control.
inline constexpr QPoint kBareArea(630, 300);

// Lets everything pending happen.
void Settle();

// Moves the pointer to pos in window's coordinates as the platform does, and lets the toolkit
// work until watch has seen a paint (or timeoutSeconds have passed: then it says so on standard
// error). Returns the seconds from the move.
double MoveUntilPainted(QWidget* window, QPoint pos, PaintWatch& watch,
                        double timeoutSeconds = 1.0);

// A bare toolkit window with a background that, when the pointer moves over the given
// rectangle, repaints that rectangle with the picture on the background: the references of the
// hover. With Once the picture is decoded beforehand; with EachTime it is loaded from its file at
// each move onto the rectangle, as the launcher loads it; with IntoLabel it is loaded so into a
// child label that is shown over the rectangle and hidden when the pointer leaves it, as the
// launcher shows its overlay (showing a control under the pointer makes the toolkit ask the
// window system where the pointer is).
enum class HoverLoad { Once, EachTime, IntoLabel };
class BareHoverWindow : public QWidget {
public:
    BareHoverWindow(const QString& background, const QString& picture, QRect rect, HoverLoad load);
    PaintWatch watch; // sees the paint of the picture
    // Another picture and rectangle for the next hovers (loaded from its file at each hover).
    void SetTarget(const QString& picture, QRect rect);

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    QPixmap background_;
    QString path_;
    QPixmap picture_;
    QRect rect_;
    HoverLoad load_;
    QLabel* label_ = nullptr;
    bool over_ = false;
};

// One hover of a bare window: the pointer from bare area onto the rectangle's centre.
double TimeBareHover(BareHoverWindow& w, QRect rect);
