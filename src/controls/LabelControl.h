#pragma once

#include "controls/ClickableLabel.h"

#include <functional>
#include <string>

// A label: transparent background, left-aligned text wrapped at word boundaries inside a
// fixed rectangle; what does not fit is cut off. Captions are UTF-8.
class LabelControl : public ClickableLabel {
    Q_OBJECT
public:
    LabelControl(QWidget* parent, const char* name, int left, int top, int width, int height,
                 const std::string& caption);

    void SetCaption(const std::string& caption);
    std::string Caption() const;
    void SetTop(int top) { move(x(), top); }

private:
};
