#include "forms/DialogButtons.h"

#include <QDialog>
#include <QPushButton>

void MakeOkCancelButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel,
                         const std::function<void()>& onOK) {
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(312, 8, 81, 25);
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(312, 40, 81, 25);
    // The event is looked at when the button is clicked: it is attached after the form is made.
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&onOK] {
        if (onOK)
            onOK();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.reject(); });
}
