/*
 * A list box that reports choices, double clicks, drags and copying through callbacks. The
 * selection signal is the route for the user's choices; fromCode_ silences it during changes by
 * code, and SetSelectedIndex then calls onClick itself. Left-button events pass through gesture_,
 * which decides whether the base list sees a move or release. The height asked for is remembered,
 * so that it can be fitted to whole rows again when the font changes.
 */
#include "controls/ListBoxControl.h"

#include "controls/LeftButtonOnly.h"
#include "controls/ListRows.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ListBoxControl::ListBoxControl(QWidget* parent, const char* name, int left, int top, int width,
                               int height, const std::optional<QFont>& font)
    : QListWidget(parent), designedHeight_(height) {
    setObjectName(QString::fromLatin1(name));
    // Set before the list is placed, since the row height depends on it. A changed font runs
    // changeEvent at once, which already needs designedHeight_.
    if (font)
        setFont(*font);
    setItemDelegate(new WholeRowDelegate(this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetPlace(left, top, width, height);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only a left click chooses a row.
    AcceptLeftButtonOnly(viewport());
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (!fromCode_ && onClick && SelectedIndex() >= 0)
            onClick();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (onDoubleClick)
            onDoubleClick();
    });
}

void ListBoxControl::Clear() {
    fromCode_ = true;
    clear();
    fromCode_ = false;
}

void ListBoxControl::AddItem(const std::string& text) {
    fromCode_ = true;
    addItem(QString::fromStdString(text));
    fromCode_ = false;
}

std::string ListBoxControl::Text(int i) const {
    const QListWidgetItem* it = item(i);
    return it ? it->text().toStdString() : std::string();
}

// Goes by the selection, not the current row: a list can have a current row with none selected,
// which gives -1 here.
int ListBoxControl::SelectedIndex() const {
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void ListBoxControl::SetSelectedIndex(int i) {
    fromCode_ = true;
    setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    fromCode_ = false;
    // Called directly because choosing the row already selected sends no signal: with row 2
    // selected, SetSelectedIndex(2) still runs onClick once.
    if (onClick && SelectedIndex() >= 0)
        onClick();
}

// A Ctrl-click or Ctrl-Space on the selected row, or a press beside the rows, would leave the
// list without a selection: only a choice of a row changes it.
QItemSelectionModel::SelectionFlags ListBoxControl::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListWidget::selectionCommand(index, event);
    // A Ctrl-click on the selected row thus changes nothing, and on another row it selects that
    // one alone, as a plain click does.
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return selectionModel()->isSelected(index) ? QItemSelectionModel::NoUpdate
                                                   : QItemSelectionModel::ClearAndSelect;
    return command;
}

// Return on the selected row does what a double click on it does.
void ListBoxControl::keyPressEvent(QKeyEvent* e) {
    // The Enter key of the number pad arrives with KeypadModifier, so that modifier is let
    // through.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier)) {
        e->accept();
        // Repeats from a held key are accepted but do nothing, so one long press acts once.
        if (SelectedIndex() >= 0 && onDoubleClick && !e->isAutoRepeat())
            onDoubleClick();
        return;
    }
    // The desktop's Copy shortcut copies the entry's file, not the text of its row.
    if (e->matches(QKeySequence::Copy)) {
        e->accept();
        if (onCopy && !e->isAutoRepeat())
            onCopy();
        return;
    }
    QListWidget::keyPressEvent(e);
}

void ListBoxControl::mousePressEvent(QMouseEvent* e) {
    // The base class goes first, so that the pressed row is selected by the time mouseMoveEvent
    // compares the two. A press beside the rows gives row -1, which cannot be dragged.
    QListWidget::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        pressedRow_ = indexAt(e->position().toPoint()).row();
        gesture_.Press(e->position().toPoint());
    }
}

void ListBoxControl::mouseMoveEvent(QMouseEvent* e) {
    // The release may have gone elsewhere; a move without the button ends the gesture.
    if (!(e->buttons() & Qt::LeftButton))
        gesture_.ButtonUp();
    if (gesture_.Pressed()) {
        const bool canDrag = pressedRow_ >= 0 && pressedRow_ == SelectedIndex();
        switch (gesture_.Moved(e->position().toPoint(), viewport()->rect(), canDrag)) {
        case DragGesture::Step::Held:
            e->accept();
            return;
        case DragGesture::Step::Drag:
            e->accept();
            // Ends the view's own scrolling and selecting before onDragStart runs, or they could
            // go on alongside the drag.
            stopAutoScroll();
            setState(NoState);
            if (onDragStart)
                onDragStart();
            return;
        case DragGesture::Step::Select:
            break;
        }
    }
    QListWidget::mouseMoveEvent(e);
}

void ListBoxControl::mouseReleaseEvent(QMouseEvent* e) {
    // When End returns true, the release belongs to the gesture and the base list does not see it.
    if (e->button() == Qt::LeftButton && gesture_.End()) {
        e->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(e);
}

void ListBoxControl::SetPlace(int left, int top, int width, int height) {
    // Keeps the height asked for, not the fitted one. Leaving the frame aside, 100 with rows of 18
    // fits to 90; with rows of 20 it is 100 again, where starting from 90 would give 80.
    designedHeight_ = height;
    setGeometry(left, top, width, WholeRowsHeight(*this, height));
}

// Rows follow the font: a new font gives the list a new height of whole rows.
void ListBoxControl::changeEvent(QEvent* e) {
    QListWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        SetPlace(x(), y(), width(), designedHeight_);
}
