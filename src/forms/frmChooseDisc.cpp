/*
 * Lays out the dialog for choosing among several discs and passes its clicks on to callbacks. The
 * constructor stores the names but adds no rows to the list and leaves `chosen` at -1.
 */
#include "forms/frmChooseDisc.h"

#include "controls/Geometry.h"
#include "controls/LabelControl.h"
#include "controls/ListBoxControl.h"
#include "forms/DialogButtons.h"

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
    lblPrompt->setBuddy(lstDiscs);
    lstDiscs->setAccessibleName(lblPrompt->text());
    // This creates both buttons, so it must come before the tab order below. It keeps a reference
    // to onOKClick, not a copy, so a callback assigned later still runs.
    MakeOkCancelButtons(*this, OKButton, CancelButton, onOKClick);

    setTabOrder(lstDiscs, OKButton);
    setTabOrder(OKButton, CancelButton);

    lstDiscs->onDoubleClick = [this] {
        if (onListDoubleClick)
            onListDoubleClick();
    };
}

void frmChooseDisc::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centred at each show, not once in the constructor.
    CenterOnScreen(this);
}
