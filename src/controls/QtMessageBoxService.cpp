#include "controls/QtMessageBoxService.h"

#include "text/BoxText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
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

// Room a box keeps around its text: title bar, icon, margins and the button row; and the
// room the field of the whole text takes when the user opens it.
constexpr int kBoxFrameWidth = 160;
constexpr int kBoxFrameHeight = 200;
constexpr int kDetailsHeight = 200;

// The text as it fits on the box's screen: long lines cut in the middle, long lists cut with
// "…" and a count of the lines left out.
QString FitToScreen(const QMessageBox& mb, const QString& text) {
    const QScreen* screen = mb.screen() ? mb.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return text;
    const QRect area = screen->availableGeometry();
    const QFontMetrics metrics(mb.font());
    const int lineHeight = std::max(1, metrics.lineSpacing());
    const int charWidth = std::max(1, metrics.averageCharWidth());
    // The box wraps text at about half the screen's width (at most 500 pixels); a line that
    // cannot wrap (a long path) is cut to what the screen holds.
    const int wrapWidth = std::min(area.width() / 2, 500);
    const auto wrapChars = static_cast<size_t>(std::max(20, wrapWidth / charWidth));
    const auto maxChars =
        static_cast<size_t>(std::clamp((area.width() - kBoxFrameWidth) / charWidth, 20, 120));
    const auto linesFor = [&](int height) {
        return static_cast<size_t>(std::max(2, (area.height() - height) / lineHeight));
    };
    const std::string whole = text.toStdString();
    std::string fitted = FitTextToBox(whole, linesFor(kBoxFrameHeight), maxChars, wrapChars);
    if (fitted != whole)
        fitted =
            FitTextToBox(whole, linesFor(kBoxFrameHeight + kDetailsHeight), maxChars, wrapChars);
    return QString::fromStdString(fitted);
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
    const QString fitted = FitToScreen(mb, text);
    mb.setText(fitted);
    if (fitted != text)
        mb.setDetailedText(text); // the whole text, in a scrolling field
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
