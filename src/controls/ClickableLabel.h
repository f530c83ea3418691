#pragma once

#include <QLabel>
#include <functional>

// A label-based control that takes clicks: a left button pressed and released over it runs
// onClick. A double click is one click: its second press runs nothing. Without onClick, mouse
// presses pass on to the window beneath.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};
