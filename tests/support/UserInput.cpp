#include "support/UserInput.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// The top-level window of w, and pos in its coordinates.
QWindow* WindowOf(QWidget* w, QPoint pos, QPoint& inWindow) {
    QWidget* top = w->window();
    inWindow = w->mapTo(top, pos);
    return top->windowHandle();
}

} // namespace

// QTest's window functions hand the events to the toolkit as the platform does; it tells a
// double click by the time between the presses, and keeps separate clicks apart in time.
void UserMove(QWidget* w, QPoint pos) {
    QPoint p;
    QWindow* window = WindowOf(w, pos, p);
    QTest::mouseMove(window, p);
}

void UserClick(QWidget* w, QPoint pos, Qt::KeyboardModifiers modifiers) {
    UserClickWith(Qt::LeftButton, w, pos, modifiers);
}

void UserDoubleClick(QWidget* w, QPoint pos) {
    UserDoubleClickWith(Qt::LeftButton, w, pos);
}

void UserClickWith(Qt::MouseButton button, QWidget* w, QPoint pos,
                   Qt::KeyboardModifiers modifiers) {
    QPoint p;
    QWindow* window = WindowOf(w, pos, p);
    QTest::mouseClick(window, button, modifiers, p);
}

void UserDoubleClickWith(Qt::MouseButton button, QWidget* w, QPoint pos) {
    QPoint p;
    QWindow* window = WindowOf(w, pos, p);
    QTest::mouseDClick(window, button, {}, p);
}
