#pragma once

#include <QPoint>
#include <Qt>

class QWidget;

// Pointer input as a user gives it: the events enter through the top-level window, so that
// the toolkit finds the control under the pointer and recognises double clicks itself (a
// double click is press, release, press, release). pos is in the coordinates of w; the
// window must be shown.
void UserMove(QWidget* w, QPoint pos);
void UserClick(QWidget* w, QPoint pos, Qt::KeyboardModifiers modifiers = {});
void UserDoubleClick(QWidget* w, QPoint pos);
// The same with another button of the mouse.
void UserClickWith(Qt::MouseButton button, QWidget* w, QPoint pos,
                   Qt::KeyboardModifiers modifiers = {});
void UserDoubleClickWith(Qt::MouseButton button, QWidget* w, QPoint pos);
inline void UserClick(QWidget* w) {
    UserClick(w, QPoint(3, 3));
}
inline void UserDoubleClick(QWidget* w) {
    UserDoubleClick(w, QPoint(3, 3));
}
