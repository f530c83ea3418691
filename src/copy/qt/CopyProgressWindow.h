#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// What the progress window shows: the file being copied and how far the operation has come.
struct CopyProgressView {
    QString fileName;   // display text of the file's name
    QString fromFolder; // display text of the source folder
    QString toFolder;   // display text of the destination folder
    int fileIndex = 0;  // the place of the file in the order of copying, counts from 0
    int filesDone = 0;
    int filesTotal = 0;
    uint64_t bytesDone = 0;
    uint64_t bytesTotal = 0;
    bool cancelling = false;
};

// The copy operation's progress window, owned by the window that started the copy. Its Cancel
// button, the Escape key and the close box all ask the copy to stop.
class CopyProgressWindow : public QDialog {
    Q_OBJECT
public:
    explicit CopyProgressWindow(QWidget* owner);

    void Show(const CopyProgressView& view);
    std::function<void()> onCancel;

    QPushButton* CancelButton() const { return cancel_; }
    QString FileText() const;
    QString CountsText() const;
    int ProgressPermille() const;

    void reject() override;

protected:
    void closeEvent(class QCloseEvent* e) override;

private:
    void RequestCancel();

    QLabel* file_;
    QLabel* folders_;
    QProgressBar* bar_;
    QLabel* counts_;
    QPushButton* cancel_;
    // What the two elided lines were made from, and the width they were elided to.
    QString shownFile_, shownFrom_, shownTo_;
    int elideWidth_ = -1;
};

// "1.5 MB" and the like.
QString FormatBytes(uint64_t bytes);
