#include "controls/QtMessageBoxService.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace {

QMessageBox::Icon ToQt(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

std::vector<std::pair<QString, MsgAnswer>> Buttons(MsgButtons set) {
    switch (set) {
    case MsgButtons::Ok:
        return {{QStringLiteral("OK"), MsgAnswer::Ok}};
    case MsgButtons::YesNo:
        return {{QStringLiteral("&Yes"), MsgAnswer::Yes}, {QStringLiteral("&No"), MsgAnswer::No}};
    case MsgButtons::YesYesToAllNoCancel:
        return {{QStringLiteral("&Yes"), MsgAnswer::Yes},
                {QStringLiteral("Yes to &All"), MsgAnswer::YesToAll},
                {QStringLiteral("&No"), MsgAnswer::No},
                {QStringLiteral("Cancel"), MsgAnswer::Cancel}};
    case MsgButtons::SkipRetryCancel:
        return {{QStringLiteral("&Skip"), MsgAnswer::Skip},
                {QStringLiteral("&Retry"), MsgAnswer::Retry},
                {QStringLiteral("Cancel"), MsgAnswer::Cancel}};
    }
    return {{QStringLiteral("OK"), MsgAnswer::Ok}};
}

} // namespace

MsgAnswer QtMessageBoxService::Show(const MessageBoxRequest& box) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    QMessageBox mb(parent);
    mb.setWindowTitle(QString::fromStdString(box.title));
    // Texts keep their Windows line breaks in the data; a box shows one break for each.
    QString text = QString::fromStdString(box.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    mb.setTextFormat(Qt::PlainText);
    mb.setText(text);
    mb.setIcon(ToQt(box.icon));
    const auto buttons = Buttons(box.buttons);
    std::vector<std::pair<QAbstractButton*, MsgAnswer>> made;
    for (const auto& [label, answer] : buttons) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (answer == MsgAnswer::No || answer == MsgAnswer::Cancel)
            role = answer == MsgAnswer::Cancel ? QMessageBox::RejectRole : QMessageBox::NoRole;
        made.emplace_back(mb.addButton(label, role), answer);
    }
    mb.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    mb.exec();
    for (const auto& [button, answer] : made)
        if (mb.clickedButton() == button)
            return answer;
    // Closed without a button: the box's way out.
    switch (box.buttons) {
    case MsgButtons::Ok:
        return MsgAnswer::Ok;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    default:
        return MsgAnswer::Cancel;
    }
}
