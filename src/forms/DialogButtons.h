#pragma once

#include <functional>

class QDialog;
class QPushButton;

// The OK and Cancel buttons of the small dialogs, at their designed places on the right: OK is
// the default button and runs the form's event onOK when it is set; Cancel closes the dialog.
void MakeOkCancelButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                         const std::function<void()>& onOK);
