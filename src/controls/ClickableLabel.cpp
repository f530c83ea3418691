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
