#include "dialogs/FolderOrFileDialog.h"

#include <QFileInfo>

FolderOrFileDialog::FolderOrFileDialog(const QString& title, const QString& folder,
                                       const QStringList& filters)
    : QFileDialog(nullptr, title, folder) {
    // The toolkit's own dialog: a desktop's dialog would take a folder or a file, not either.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters(filters);
}

void FolderOrFileDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.size() == 1) {
        const QFileInfo info(files.front());
        if (info.exists() && (info.isDir() || info.isFile())) {
            chosen_ = info.absoluteFilePath();
            QDialog::accept();
            return;
        }
    }
    QFileDialog::accept();
}
