#pragma once

#include <QPoint>
#include <QRect>

// The way a press of the left button on a row of a list goes on when the pointer moves with the
// button held. Moves within the desktop's drag distance change nothing (a release there is a
// click). The first move past it decides, once for the press: sideways, or out of the list, it
// drags the selected rows out of the list; up or down within the list it selects rows, as a move
// with the button held always has, until the pointer leaves the list at a side, which drags the
// rows then selected.
class DragGesture {
public:
    enum class Step { Held, Drag, Select };

    void Press(QPoint at) {
        at_ = at;
        state_ = State::Pressed;
    }
    // What the move to `at` (in the coordinates of `list`, the list's rows area) does; canDrag:
    // the pressed row is selected, so that there are rows to drag. A Drag is answered once.
    Step Moved(QPoint at, const QRect& list, bool canDrag);
    // The button was released (or the press ended otherwise): true when the press dragged, and
    // the release is then no click.
    bool End();
    bool Pressed() const { return state_ != State::None; }
    // A move without the button: the press ended unseen (a drag keeps its state until the
    // release or the next press, so that the release that ends it is still no click).
    void ButtonUp() {
        if (state_ != State::Dragged)
            state_ = State::None;
    }

private:
    enum class State { None, Pressed, Selecting, Dragged };
    QPoint at_;
    State state_ = State::None;
};
