#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class LabelControl;
class ListBoxControl;
class QPushButton;

// The small list shown at start when several mounted media hold a disc: their volume names,
// OK (or a double click) opens the chosen one, Cancel ends the program.
class frmChooseDisc : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseDisc(std::vector<std::string> volumeNames);

    // The names listed, in order, and the row chosen when the dialog was accepted (-1 before).
    const std::vector<std::string> volumeNames;
    int chosen = -1;

    LabelControl* lblPrompt;
    ListBoxControl* lstDiscs;
    QPushButton* OKButton;
    QPushButton* CancelButton;

    // Events: the dialog was loaded (before it is shown), OK was clicked, a row was double
    // clicked.
    std::function<void()> onLoad;
    std::function<void()> onOKClick;
    std::function<void()> onListDoubleClick;
    void Load() {
        if (onLoad)
            onLoad();
    }

protected:
    void showEvent(QShowEvent* e) override;
};
