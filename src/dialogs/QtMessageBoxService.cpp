#include "dialogs/QtMessageBoxService.h"

#include "text/BoxText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <limits>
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

// Room a box keeps around its text: beside it the icon column and the margins; above and below
// it the title bar, the margins and the button row; and the room the field of the whole text
// takes when the user opens it.
constexpr int kBoxMarginsWidth = 64;
constexpr int kScreenMargin = 40;
constexpr int kBoxFrameHeight = 200;
constexpr int kDetailsHeight = 200;
// A line longer than this never fits a screen: its rows are not laid out.
constexpr qsizetype kLongestLaidOutLine = 64 * 1024;

// The width at which the box wraps its text: a box of at most 500 pixels, and on a small screen
// as wide as the screen allows, less the icon and the margins.
int WrapWidth(const QMessageBox& mb, const QRect& screen, bool withIcon) {
    int beside = kBoxMarginsWidth;
    if (withIcon)
        beside += mb.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &mb);
    const QFontMetrics metrics(mb.font());
    return std::max(std::min(screen.width() - kScreenMargin, 500) - beside,
                    20 * metrics.averageCharWidth());
}

// Lays out one line of text at the wrap width: at word boundaries where the line has them,
// anywhere inside a word wider than the whole width.
void LayOut(QTextLayout& layout, const QFont& font, int width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setFont(font);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine())
        row.setLineWidth(width);
    layout.endLayout();
}

std::size_t RowsOf(std::string_view line, const QFont& font, int width) {
    if (static_cast<qsizetype>(line.size()) > kLongestLaidOutLine)
        return std::numeric_limits<std::size_t>::max() / 4;
    QTextLayout layout(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
    LayOut(layout, font, width);
    return static_cast<std::size_t>(std::max(1, layout.lineCount()));
}

// The text with a line break wherever a word wider than the wrap width (a long path or name)
// must be broken: the box wraps the rest at word boundaries itself, and breaks nothing else.
QString BreakLongWords(const QString& text, const QFont& font, int width) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (i)
            out += QLatin1Char('\n');
        QTextLayout layout(line);
        LayOut(layout, font, width);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, line);
        qsizetype from = 0;
        for (int r = 1; r < layout.lineCount(); ++r) {
            const qsizetype at = layout.lineAt(r).textStart();
            breaks.setPosition(at);
            if (breaks.isAtBoundary())
                continue;
            out += QStringView(line).mid(from, at - from);
            out += QLatin1Char('\n');
            from = at;
        }
        out += QStringView(line).mid(from);
    }
    return out;
}

struct FittedText {
    QString shown;
    bool shortened = false;
    int width = 0; // the wrap width
};

// The text as the box shows it on its screen: whole, with long words broken; only when its rows
// would not fit on the screen, shortened (BoxText).
FittedText FitToScreen(const QMessageBox& mb, const QString& text, bool withIcon) {
    const QScreen* screen = mb.screen() ? mb.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {text, false, 0};
    const QRect area = screen->availableGeometry();
    const QFont font = mb.font();
    const int lineHeight = std::max(1, QFontMetrics(font).lineSpacing());
    const int width = WrapWidth(mb, area, withIcon);
    const RowCount rows = [&](std::string_view line) { return RowsOf(line, font, width); };
    const auto rowsFor = [&](int height) {
        return static_cast<std::size_t>(std::max(2, (area.height() - height) / lineHeight));
    };
    const std::string whole = text.toStdString();
    std::string fitted = FitTextToBox(whole, rowsFor(kBoxFrameHeight), rows);
    const bool shortened = fitted != whole;
    if (shortened)
        fitted = FitTextToBox(whole, rowsFor(kBoxFrameHeight + kDetailsHeight), rows);
    return {BreakLongWords(QString::fromStdString(fitted), font, width), shortened, width};
}

// Makes the box wrap a text wider than the wrap width at that width, by a spacer of that width
// under the text: left to itself the box wraps at half the screen's width, which on a small
// screen is too narrow for a path.
void WrapAt(QMessageBox& mb, const QString& shown, int width) {
    const QFontMetrics metrics(mb.font());
    const QStringList lines = shown.split(QLatin1Char('\n'));
    if (std::none_of(lines.begin(), lines.end(),
                     [&](const QString& line) { return metrics.horizontalAdvance(line) > width; }))
        return;
    auto* grid = qobject_cast<QGridLayout*>(mb.layout());
    if (!grid)
        return;
    for (QLabel* label : mb.findChildren<QLabel*>()) {
        const int index = label->text() == shown ? grid->indexOf(label) : -1;
        if (index < 0)
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), column, 1, columnSpan);
        return;
    }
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
    mb.setIcon(ToQt(box.icon));
    const FittedText fitted = FitToScreen(mb, text, box.icon != MsgIcon::None);
    mb.setText(fitted.shown);
    if (fitted.shortened)
        mb.setDetailedText(text); // the whole text, in a scrolling field
    const auto buttons = Buttons(box.buttons);
    std::vector<std::pair<QAbstractButton*, MsgAnswer>> made;
    for (const auto& [label, answer] : buttons) {
        QMessageBox::ButtonRole role = QMessageBox::AcceptRole;
        if (answer == MsgAnswer::No || answer == MsgAnswer::Cancel)
            role = answer == MsgAnswer::Cancel ? QMessageBox::RejectRole : QMessageBox::NoRole;
        made.emplace_back(mb.addButton(label, role), answer);
    }
    mb.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    WrapAt(mb, fitted.shown, fitted.width); // last: the setters above rebuild the layout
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
