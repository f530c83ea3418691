/*
 * Presents the file list to Qt's accessibility layer as a list whose rows are small interfaces
 * without widgets of their own. The factory builds one FileListAccessible per list, and child()
 * builds a row interface the first time its number is asked for. childAt() ends in child(), so
 * both draw on the same cache of rows. That cache is tied to the list's fill count: once the count
 * has changed, the next child() call for a row in range deletes the cached rows before it makes or
 * finds one.
 */
#include "controls/FileListControlAccessible.h"

#include "controls/FileListControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <unordered_map>

// Declared a friend of FileListControl: it reads the count of fills.
class FileListAccessible : public QAccessibleWidget {
public:
    explicit FileListAccessible(FileListControl* list)
        : QAccessibleWidget(list, QAccessible::List) {}
    // The rows have no QObject whose end could remove them from Qt's cache, so they must be
    // deleted here along with the list's own interface.
    ~FileListAccessible() override { ReleaseRows(); }

    int childCount() const override { return List()->Count(); }
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.multiSelectable = true;
        s.extSelectable = true;
        return s;
    }

private:
    FileListControl* List() const { return static_cast<FileListControl*>(widget()); }
    void ReleaseRows() const {
        for (const auto& [row, id] : rows_)
            QAccessible::deleteAccessibleInterface(id);
        rows_.clear();
    }

    // Maps a row number to the id Qt gave its interface. Mutable, because child() is const in Qt's
    // interface yet has to fill and empty the map.
    mutable std::unordered_map<int, QAccessible::Id> rows_;
    // The list's fill count for which rows_ was built.
    mutable uint64_t generation_ = 0;
};

namespace {

// One row of the file list.
class FileRowAccessible : public QAccessibleInterface {
public:
    FileRowAccessible(FileListControl* list, int row) : list_(list), row_(row) {}

    int Row() const { return row_; }
    const FileListControl* List() const { return list_; }

    // There is no test for a negative row because child() turns those away. A row can outlive its
    // place: an interface for row 5 turns invalid when the list shrinks to 3 rows, and list_ reads
    // null once the control is destroyed.
    bool isValid() const override { return list_ && row_ < list_->Count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return list_->model()->index(row_, 0).data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = list_->visualRect(list_->model()->index(row_, 0));
        // visualRect() answers in viewport coordinates, so the viewport does the mapping; mapping
        // from the list itself would be off by its frame.
        return {list_->viewport()->mapToGlobal(r.topLeft()), r.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = list_->IsSelected(row_);
        const QModelIndex index = list_->model()->index(row_, 0);
        s.focused = list_->hasFocus() && list_->currentIndex() == index;
        const QRect r = list_->visualRect(index);
        // A partly visible row still counts as on screen: in a viewport 100 pixels high, a row
        // starting at 95 intersects it, one starting at 100 does not.
        if (!list_->isVisible() || !list_->viewport()->rect().intersects(r)) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

private:
    QPointer<FileListControl> list_;
    int row_;
};

} // namespace

QAccessibleInterface* FileListAccessible::child(int index) const {
    FileListControl* list = List();
    if (index < 0 || index >= list->Count())
        return nullptr;
    // Rows of an earlier folder go: their numbers now stand for other files.
    if (generation_ != list->generation_) {
        // This deletes the interfaces, so a row pointer obtained before a refill must not be used
        // after this call.
        ReleaseRows();
        generation_ = list->generation_;
    }
    if (const auto it = rows_.find(index); it != rows_.end())
        return QAccessible::accessibleInterface(it->second);
    auto* row = new FileRowAccessible(list, index);
    // Registering hands the row to Qt's cache, which owns it from here on; the id kept is what
    // ReleaseRows() later deletes it by.
    rows_[index] = QAccessible::registerAccessibleInterface(row);
    return row;
}

int FileListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // A null child, an interface of another kind, a row of another list and a row past the end all
    // give -1.
    const auto* row = dynamic_cast<const FileRowAccessible*>(child);
    return row && row->List() == List() && row->isValid() ? row->Row() : -1;
}

QAccessibleInterface* FileListAccessible::childAt(int x, int y) const {
    FileListControl* list = List();
    const QModelIndex index = list->indexAt(list->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

namespace {

QAccessibleInterface* FileListFactory(const QString&, QObject* object) {
    // Null for any other object lets Qt go on to its other factories.
    if (auto* list = qobject_cast<FileListControl*>(object))
        return new FileListAccessible(list);
    return nullptr;
}

} // namespace

void InstallFileListAccessibility() {
    // Removing first keeps a single entry however often this runs.
    QAccessible::removeFactory(FileListFactory);
    QAccessible::installFactory(FileListFactory);
}
