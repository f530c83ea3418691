/*
 * Takes a row's height from the font alone, in the delegate and in the list-height sum alike, so
 * that both agree on a whole row.
 */
#include "controls/ListRows.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <algorithm>

QSize WholeRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(QFontMetrics(option.font).height());
    return size;
}

int ListRowHeight(const QAbstractItemView& list) {
    return std::max(1, QFontMetrics(list.font()).height());
}

int WholeRowsHeight(const QAbstractItemView& list, int designed) {
    const QMargins m = list.contentsMargins();
    const int frame = m.top() + m.bottom();
    const int row = ListRowHeight(list);
    // Designed 100, frame 2, row 15: 98 / 15 gives 6 rows, so 92 is returned.
    const int rows = std::max(1, (designed - frame) / row);
    return frame + rows * row;
}
