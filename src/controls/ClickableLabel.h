#pragma once

#include <QLabel>
#include <functional>

// A label-based control that takes clicks: a left button pressed and released over it runs
// onClick. A double click is one click: its second press runs nothing. Without onClick, mouse
// presses pass on to the window beneath.
//
// A control made focusable (SetKeyboardReachable) is reached with Tab and Shift+Tab, shows a
// focus rectangle while it has the focus, and Return, Enter or Space press it: Press() runs
// onPress, or onClick when no onPress is attached. Assistive technology presses it the same
// way.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    std::function<void()> onClick;
    // A press from the keyboard or from assistive technology, when it must do more than a
    // click on the control itself (a picture button acts through the overlay that covers it).
    std::function<void()> onPress;
    // Assistive technology presents a control with a click as a link when this is set (it
    // opens a web address), else as a button.
    bool isLink = false;

    // Takes the focus from Tab and Shift+Tab (never from a click), or leaves it alone.
    void SetKeyboardReachable(bool reachable);
    // What a press from the keyboard does; runs nothing when neither handler is attached.
    void Press();
    bool Pressable() const { return onPress || onClick; }
    // A button of a group of which one is chosen (the section buttons): assistive technology
    // reads it as checked or not, and hears when SetChecked changes that.
    bool checkable = false;
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }
    // Whether the focus mark shows: the control has the focus and the keyboard moved it here
    // (Tab, Shift+Tab), not a change of view or the window's turn to be active.
    bool ShowsFocusMark() const { return hasFocus() && keyboardFocus_; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool pressed_ = false;
    bool keyboardFocus_ = false;
    bool checked_ = false;
};

// Draws the focus rectangle inside rect, as the style draws it for a focused control.
void DrawFocusMark(QWidget& w, const QRect& rect);
