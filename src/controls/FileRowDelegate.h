#pragma once

#include "controls/ListRows.h"

// Paints a row of the file list as the style's own item painting does, with the name laid out
// and shaped once. The style's item painting lays each name out five times (for the sizes of the
// check box, the icon and the text, for eliding and for drawing), which is most of the cost of
// showing a folder. Rows the quick way does not cover exactly (another style, a right-to-left
// list, names of several lines, icons, check boxes, eliding) go the style's way.
class FileRowDelegate : public WholeRowDelegate {
public:
    using WholeRowDelegate::WholeRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
