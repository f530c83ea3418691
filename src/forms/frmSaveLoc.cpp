/*
 * Builds the fixed-size destination dialog and remembers the proposed path twice, as raw bytes and
 * as the text displayed for it. OK and Browse only call handlers attached from outside, while
 * Cancel rejects the dialog directly. SetPathBytes stores the pair that PathBytes later compares
 * with the line, so both halves must change together.
 */
#include "forms/frmSaveLoc.h"

#include "controls/Geometry.h"
#include "forms/frmMainForm.h"
#include "system/DisplayText.h"
#include "system/DriveKind.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmSaveLoc::frmSaveLoc(frmMainForm& f)
    : QDialog(&f, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      owner(f), mountTable(ReadMountTable) {
    setObjectName(QStringLiteral("frmSaveLoc"));
    setWindowTitle(QStringLiteral("Select location..."));
    // The dialog's default font: the designed captions fit their places in it.
    setFont(DesignFont("Arial", 8.25));
    setWindowIcon(f.windowIcon());
    setFixedSize(395, 113);

    Label1 = new QLabel(QStringLiteral("Where would you like to copy the files?"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 16, 201, 17);
    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setGeometry(8, 40, 377, 21);
    // Assistive technology reads the path field by the question above it.
    Label1->setBuddy(txtPath);
    txtPath->setAccessibleName(Label1->text());
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    cmdBrowse->setGeometry(8, 72, 81, 25);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(208, 72, 81, 25);
    // Enter in the path field then acts as a click on OK.
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(304, 72, 81, 25);

    // Browse is created before OK but comes last in the tab order, after Cancel.
    setTabOrder(txtPath, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, cmdBrowse);

    // The handler is looked up at each click, so it may be attached after construction; without
    // one the click does nothing.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (onOKClick)
            onOKClick();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] {
        if (onBrowseClick)
            onBrowseClick();
    });
}

void frmSaveLoc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Runs at every show, so a dialog the user moved is centred again when reopened.
    CenterOnScreen(this);
}

std::string frmSaveLoc::PathBytes() const {
    // Compares text, not an edit flag: typing a letter and deleting it again still returns the
    // stored bytes.
    if (txtPath->text() == pathShown_)
        return pathBytes_;
    return txtPath->text().toStdString();
}

void frmSaveLoc::SetPathBytes(const std::string& path) {
    pathBytes_ = path;
    pathShown_ = QString::fromStdString(DisplayText(path));
    txtPath->setText(pathShown_);
}
