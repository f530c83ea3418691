#include "controls/ClickableLabel.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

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

void ClickableLabel::SetKeyboardReachable(bool reachable) {
    setFocusPolicy(reachable ? Qt::TabFocus : Qt::NoFocus);
}

void ClickableLabel::Press() {
    if (onPress)
        onPress();
    else if (onClick)
        onClick();
}

void ClickableLabel::SetChecked(bool checked) {
    if (checked == checked_)
        return;
    checked_ = checked;
    if (!checkable)
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* e) {
    const bool press = e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier;
    if (press && Pressable() && !e->isAutoRepeat() &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        Press();
        return;
    }
    // Every other key (F1, Escape, Tab) is the window's.
    e->ignore();
}

// The picture of another control (the hover overlay) may lie above this one: the area is
// repainted as a whole, so that whatever lies there shows the mark.
void ClickableLabel::focusInEvent(QFocusEvent* e) {
    QLabel::focusInEvent(e);
    switch (e->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        keyboardFocus_ = true;
        break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        // Back from another window (a message box, a menu): marked as it was before.
        break;
    default:
        keyboardFocus_ = false;
        break;
    }
    if (parentWidget())
        parentWidget()->update(geometry());
}

void ClickableLabel::focusOutEvent(QFocusEvent* e) {
    QLabel::focusOutEvent(e);
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        keyboardFocus_ = false;
    if (parentWidget())
        parentWidget()->update(geometry());
}

void ClickableLabel::paintEvent(QPaintEvent* e) {
    QLabel::paintEvent(e);
    if (ShowsFocusMark())
        DrawFocusMark(*this, rect());
}

void DrawFocusMark(QWidget& w, const QRect& rect) {
    QPainter p(&w);
    // A dotted rectangle in black and white, readable on any picture.
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    QPen dots(Qt::black, 1, Qt::DotLine);
    p.setPen(dots);
    p.drawRect(rect.adjusted(0, 0, -1, -1));
}
