/*
 * A check box that calls onClick once per change, whether the user or SetValue made it.
 */
#include "controls/CheckBoxControl.h"

CheckBoxControl::CheckBoxControl(QWidget* parent, const char* name, int left, int top, int width,
                                 int height, const std::string& caption)
    : QCheckBox(QString::fromStdString(caption), parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    connect(this, &QCheckBox::toggled, this, [this](bool) {
        if (!fromCode_ && onClick)
            onClick();
    });
}

void CheckBoxControl::SetValue(bool ticked) {
    if (isChecked() == ticked)
        return;
    // setChecked emits toggled before it returns; the flag silences that handler, and onClick runs
    // once after the flag is cleared.
    fromCode_ = true;
    setChecked(ticked);
    fromCode_ = false;
    if (onClick)
        onClick();
}
