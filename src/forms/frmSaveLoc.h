#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class frmMainForm;

// The destination dialog: the proposed folder in an editable line, a Browse button for the
// folder picker, OK to check the folder and copy, Cancel to close without copying.
class frmSaveLoc : public QDialog {
    Q_OBJECT
public:
    explicit frmSaveLoc(frmMainForm& owner);

    frmMainForm& owner;

    // The path in txtPath as bytes: exactly the bytes last set when the user has not edited the
    // shown text (so a name that is not valid UTF-8 survives), else the text as UTF-8.
    std::string PathBytes() const;
    // Replaces the whole text of txtPath.
    void SetPathBytes(const std::string& path);

    // Where the drive kinds come from: the system's mount table; tests hand in their own.
    std::function<std::string()> mountTable;

    // Events: the dialog was loaded (before it is shown), OK and Browse were clicked.
    std::function<void()> onLoad;
    std::function<void()> onOKClick;
    std::function<void()> onBrowseClick;
    // Raises the load event; whoever opens the dialog calls it once its events are attached.
    void Load() {
        if (onLoad)
            onLoad();
    }

    QLabel* Label1;
    QLineEdit* txtPath;
    QPushButton* cmdBrowse;
    QPushButton* OKButton;
    QPushButton* CancelButton;

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::string pathBytes_;
    QString pathShown_;
};
