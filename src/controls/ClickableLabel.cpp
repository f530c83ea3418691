#include "controls/ClickableLabel.h"

#include <QMouseEvent>

void ClickableLabel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onClick) {
        pressed_ = true;
        e->accept();
        return;
    }
    e->ignore();
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (wasPressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) &&
        onClick) {
        e->accept();
        onClick();
        return;
    }
    e->ignore();
}

// The second press of a double click arrives as this event; by default it would count as a
// press of its own and its release as a second click.
void ClickableLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onClick) {
        pressed_ = false;
        e->accept();
        return;
    }
    e->ignore();
}
