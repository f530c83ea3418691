#pragma once

#include <QFileDialog>

// A chooser for one existing folder or one existing file: a double click enters a folder,
// while Open (or Return) takes the selected folder or file as the choice. The files shown are
// those of the name filters; folders are always shown.
class FolderOrFileDialog : public QFileDialog {
    Q_OBJECT
public:
    FolderOrFileDialog(const QString& title, const QString& folder, const QStringList& filters);

    // The chosen folder or file, once the dialog was accepted.
    QString Chosen() const { return chosen_; }

public slots:
    void accept() override;

private:
    QString chosen_;
};
