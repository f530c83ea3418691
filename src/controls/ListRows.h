#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// The list boxes show whole rows only. Every row is one line of the list's font high (this
// delegate), and a list's height is cut down to the whole rows that fit into the height it was
// given, so that no row shows only in part.
class WholeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The height of one row of the list.
int ListRowHeight(const QAbstractItemView& list);

// The largest height not above designed at which the list shows only whole rows (at least one).
int WholeRowsHeight(const QAbstractItemView& list, int designed);
