#pragma once

#include "controls/DragGesture.h"

#include <QFont>
#include <QListWidget>
#include <functional>
#include <optional>
#include <string>

// A single-selection list box, entries in the order added. Selecting a row, by the user or by
// SetSelectedIndex, runs onClick once before the call returns; a double click on a row first
// delivers the click, then onDoubleClick. Once a row is selected, one row always stays
// selected: nothing the user does deselects it. Return on the selected row runs onDoubleClick.
// A press on a row and a move with the button held sideways past the drag distance (or out of the
// list) runs onDragStart with that row selected (see DragGesture); the desktop's Copy shortcut
// (Ctrl+C) runs onCopy.
class ListBoxControl : public QListWidget {
    Q_OBJECT
public:
    // font, when given, is the list's own font from the start, so that its place is worked out
    // once, with the rows it will show, and not first with the parent's font.
    ListBoxControl(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const std::optional<QFont>& font = std::nullopt);

    void Clear();
    void AddItem(const std::string& text);
    int Count() const { return count(); }
    std::string Text(int i) const;
    int SelectedIndex() const;
    void SetSelectedIndex(int i);
    // Places the list; it shows whole rows only, so it takes the largest height up to the
    // given one that does.
    void SetPlace(int left, int top, int width, int height);

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onDragStart;
    std::function<void()> onCopy;

protected:
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;

private:
    int designedHeight_;
    bool fromCode_ = false;
    DragGesture gesture_;
    int pressedRow_ = -1;
};
