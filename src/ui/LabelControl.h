#pragma once

#include <QLabel>
#include <functional>
#include <string>

// A label: transparent background, left-aligned text wrapped at word boundaries inside a
// fixed rectangle; what does not fit is cut off. Captions are UTF-8.
class LabelControl : public QLabel {
    Q_OBJECT
public:
    LabelControl(QWidget* parent, const char* name, int left, int top, int width, int height,
                 const std::string& caption);

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetTop(int top) { move(x(), top); }

    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool pressed_ = false;
};
