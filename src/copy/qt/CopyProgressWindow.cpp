/*
 * Shows the state of a running copy in a small fixed-size dialog and passes on the user's wish to
 * stop. Show receives a complete view of the copy at every tick and touches only the widgets whose
 * content changed. The button, the close box and reject all end in RequestCancel, which calls
 * onCancel and leaves the window open.
 */
#include "copy/qt/CopyProgressWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

CopyProgressWindow::CopyProgressWindow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Copying..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(420, 150);

    file_ = new QLabel(this);
    folders_ = new QLabel(this);
    bar_ = new QProgressBar(this);
    // Thousandths rather than bytes, because the bar takes int values and byte totals can exceed
    // them.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    counts_ = new QLabel(this);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Plain text, so that a file name containing markup is shown literally.
    for (QLabel* l : {file_, folders_, counts_})
        l->setTextFormat(Qt::PlainText);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(file_);
    layout->addWidget(folders_);
    layout->addWidget(bar_);
    layout->addWidget(counts_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, [this] { RequestCancel(); });
    cancel_->setFocus();
}

void CopyProgressWindow::Show(const CopyProgressView& v) {
    // Called on every tick of the copy's timer: a line is elided and set only when its text or
    // the room for it changed, since shaping a text costs far more than the rest.
    const int width = file_->width() > 50 ? file_->width() : 380;
    // Compared with the stored full name, since the label may hold a shortened text.
    if (width != elideWidth_ || v.fileName != shownFile_) {
        shownFile_ = v.fileName;
        file_->setText(file_->fontMetrics().elidedText(
            QStringLiteral("Copying \"%1\"").arg(v.fileName), Qt::ElideMiddle, width));
    }
    if (width != elideWidth_ || v.fromFolder != shownFrom_ || v.toFolder != shownTo_) {
        shownFrom_ = v.fromFolder;
        shownTo_ = v.toFolder;
        // Both names go into one arg call, so a "%2" inside the first folder's name is not taken
        // for a placeholder.
        folders_->setText(folders_->fontMetrics().elidedText(
            QStringLiteral("From \"%1\" to \"%2\"").arg(v.fromFolder, v.toFolder), Qt::ElideMiddle,
            width));
    }
    // Stored only after both tests above, or the second line would miss a change of width.
    elideWidth_ = width;
    // 3 MB of 8 MB gives 375. When there are no bytes to copy, files count instead: 1 of 4 gives
    // 250.
    int permille = 0;
    if (v.bytesTotal > 0)
        permille = static_cast<int>(std::min<uint64_t>(1000, v.bytesDone * 1000 / v.bytesTotal));
    else if (v.filesTotal > 0)
        permille = v.filesDone * 1000 / v.filesTotal;
    if (permille != bar_->value()) {
        // The bar repaints itself at once on a new value; painted with the labels instead, the
        // window is drawn once a tick.
        bar_->setUpdatesEnabled(false);
        bar_->setValue(permille);
        bar_->setUpdatesEnabled(true);
    }
    QString counts = QStringLiteral("%1 of %2 copied, file %3 of %4")
                         .arg(FormatBytes(v.bytesDone), FormatBytes(v.bytesTotal))
                         .arg(std::min(v.fileIndex + 1, v.filesTotal))
                         .arg(v.filesTotal);
    if (v.cancelling)
        counts += QStringLiteral(" - cancelling...");
    if (counts != counts_->text())
        counts_->setText(counts);
    cancel_->setEnabled(!v.cancelling);
}

QString CopyProgressWindow::FileText() const {
    return file_->text();
}
QString CopyProgressWindow::CountsText() const {
    return counts_->text();
}
int CopyProgressWindow::ProgressPermille() const {
    return bar_->value();
}

// Can run again while the button is disabled, through the close box or reject, so onCancel must
// accept repeated calls.
void CopyProgressWindow::RequestCancel() {
    cancel_->setEnabled(false);
    if (onCancel)
        onCancel();
}

// QDialog calls this on Escape; the base version, which would hide the dialog, is deliberately not
// called.
void CopyProgressWindow::reject() {
    RequestCancel();
}

void CopyProgressWindow::closeEvent(QCloseEvent* e) {
    // The window goes away when the copy has ended; closing it only asks the copy to stop.
    e->ignore();
    RequestCancel();
}

// Divides by 1024 until the value fits its unit, stopping at TB, and keeps one decimal below 10:
// 1536 gives "1.5 KB", 10485760 gives "10 MB".
QString FormatBytes(uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    double v = static_cast<double>(bytes) / 1024.0;
    int u = 0;
    while (v >= 1024.0 && u < 3) {
        v /= 1024.0;
        ++u;
    }
    return QStringLiteral("%1 %2").arg(v, 0, 'f', v < 10 ? 1 : 0).arg(QLatin1String(units[u]));
}
