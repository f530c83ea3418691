#pragma once

#include <QCheckBox>
#include <functional>
#include <string>

// A check box. Changing its value, by the user or by SetValue, runs onClick once before the
// call returns; setting the value it already has runs nothing.
class CheckBoxControl : public QCheckBox {
    Q_OBJECT
public:
    CheckBoxControl(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const std::string& caption);

    bool Value() const { return isChecked(); }
    void SetValue(bool ticked);

    std::function<void()> onClick;

private:
    bool fromCode_ = false;
};
