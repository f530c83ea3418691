#pragma once

#include <QDialog>
#include <deque>
#include <functional>

// Modal dialogs of the program are shown through this service, so that tests can drive a
// dialog instead of blocking on it.
class ModalRunner {
public:
    virtual ~ModalRunner() = default;
    // Shows the dialog modally and returns its result when it has closed.
    virtual int Run(QDialog& dialog) = 0;
};

// The real thing: the dialog's own modal loop.
class ExecModalRunner : public ModalRunner {
public:
    int Run(QDialog& dialog) override { return dialog.exec(); }
};

// Stand-in for tests: each dialog shown is handed to the next scripted step, which works its
// controls as a user would and returns the dialog's result. The dialog is shown (offscreen)
// while the step runs. Without a step left, the dialog is rejected.
class ScriptedModalRunner : public ModalRunner {
public:
    int Run(QDialog& dialog) override {
        ++shownCount;
        if (steps.empty())
            return QDialog::Rejected;
        auto step = std::move(steps.front());
        steps.pop_front();
        dialog.show();
        int r = step(dialog);
        dialog.hide();
        return r;
    }

    std::deque<std::function<int(QDialog&)>> steps;
    int shownCount = 0;
};
