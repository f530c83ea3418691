#include "forms/frmChooseDisc.h"

#include "controls/Geometry.h"
#include "controls/LabelControl.h"
#include "controls/ListBoxControl.h"

#include <QPushButton>

frmChooseDisc::frmChooseDisc(std::vector<std::string> names)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      volumeNames(std::move(names)) {
    setObjectName(QStringLiteral("frmChooseDisc"));
    setWindowTitle(QStringLiteral("QV_Resources"));
    setFont(DesignFont("Arial", 8.25));
    setFixedSize(402, 217);

    lblPrompt = new LabelControl(this, "lblPrompt", 8, 8, 289, 33,
                                 "Several discs are in the drives. Choose the one to open:");
    lstDiscs = new ListBoxControl(this, "lstDiscs", 8, 44, 289, 165);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(312, 8, 81, 25);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setGeometry(312, 40, 81, 25);

    setTabOrder(lstDiscs, OKButton);
    setTabOrder(OKButton, CancelButton);

    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (onOKClick)
            onOKClick();
    });
    connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    lstDiscs->onDoubleClick = [this] {
        if (onListDoubleClick)
            onListDoubleClick();
    };
}

void frmChooseDisc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOnScreen(this);
}
