#include "controls/FileRowDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

namespace {

// The rows whose painting below is the style's to the pixel: a plain one-line text item,
// left to right, in the toolkit's own style.
bool PlainTextRow(const QStyleOptionViewItem& opt, const QStyle* style) {
    return style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0 &&
           opt.features == QStyleOptionViewItem::HasDisplay && opt.icon.isNull() &&
           opt.backgroundBrush.style() == Qt::NoBrush && opt.direction == Qt::LeftToRight &&
           opt.textElideMode == Qt::ElideNone && !(opt.state & QStyle::State_Editing) &&
           (opt.displayAlignment & Qt::AlignHorizontal_Mask) == Qt::AlignLeft &&
           opt.decorationPosition == QStyleOptionViewItem::Left;
}

} // namespace

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    if (!PlainTextRow(opt, style) || opt.text.isEmpty()) {
        WholeRowDelegate::paint(painter, option, index);
        return;
    }
    // With no icon and no check box the text takes the whole row when the selection covers the
    // whole row; otherwise it takes its own width.
    const QRect area = opt.showDecorationSelected
                           ? opt.rect
                           : style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = area.adjusted(margin, 0, -margin, 0);

    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    // The glyphs that laying the line out gives are kept for drawing it: without this the
    // layout drops them at endLayout() and shapes the name again to draw it.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(textRect.width());
        line.setPosition(QPointF(0, 0));
    }
    const bool oneLine = line.isValid() && !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine) {
        WholeRowDelegate::paint(painter, option, index);
        return;
    }
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);

    painter->save();
    painter->setClipRect(opt.rect);
    // The panel of a plain row is the selection's colour; an unselected one paints nothing.
    if (opt.state & QStyle::State_Selected)
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(opt.palette.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup focusGroup =
            (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(focusGroup, (opt.state & QStyle::State_Selected) ? QPalette::Highlight
                                                                               : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}
