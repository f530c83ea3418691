/*
 * Turns a held button's moves into selecting or dragging rows, with state_ carrying the outcome
 * from one move to the next until End reports and clears it.
 */
#include "controls/DragGesture.h"

#include <QApplication>
#include <cstdlib>

DragGesture::Step DragGesture::Moved(QPoint at, const QRect& list, bool canDrag) {
    // Only the sides count, so a selection running past the top or bottom keeps selecting.
    const bool outside = at.x() < list.left() || at.x() > list.right();
    switch (state_) {
    case State::None:
        return Step::Select;
    case State::Dragged:
        return Step::Held;
    case State::Pressed: {
        const QPoint d = at - at_;
        // Adds both axes: with a drag distance of 10, a move of (6, 4) already decides, here as
        // sideways.
        if (d.manhattanLength() < QApplication::startDragDistance())
            return Step::Held;
        const bool sideways = std::abs(d.x()) > std::abs(d.y());
        if (canDrag && (sideways || !list.contains(at))) {
            state_ = State::Dragged;
            return Step::Drag;
        }
        state_ = State::Selecting;
        return Step::Select;
    }
    case State::Selecting:
        if (canDrag && outside) {
            state_ = State::Dragged;
            return Step::Drag;
        }
        return Step::Select;
    }
    return Step::Select;
}

bool DragGesture::End() {
    // Read before the reset, which would otherwise lose the answer.
    const bool dragged = state_ == State::Dragged;
    state_ = State::None;
    return dragged;
}
