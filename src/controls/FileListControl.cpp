#include "controls/FileListControl.h"

#include "disc/DiscAccess.h"

#include "controls/BusyListing.h"
#include "controls/FileListControlAccessible.h"
#include "controls/FileRowDelegate.h"
#include "controls/LeftButtonOnly.h"
#include "controls/ListRows.h"
#include "controls/ScrollBarBands.h"
#include "disc/DirectoryListing.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QCoreApplication>
#include <QHoverEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

// The rows of the file list, decoded for display only when the view asks for them.
class FileListModel : public QAbstractListModel {
public:
    explicit FileListModel(const NameList& names) : names_(names) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(names_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() ||
            static_cast<size_t>(index.row()) >= names_.size())
            return {};
        const std::string_view n = names_[static_cast<size_t>(index.row())];
        // Bytes that are not UTF-8 show as replacement characters.
        return QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
    }

    void Reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    const NameList& names_;
};

FileListControl::FileListControl(QWidget* parent, const char* name, int left, int top, int width,
                                 int height, const std::optional<QFont>& font)
    : QAbstractItemView(parent), model_(std::make_unique<FileListModel>(names_)),
      designedHeight_(height) {
    InstallFileListAccessibility();
    setObjectName(QString::fromLatin1(name));
    if (font)
        setFont(*font);
    setItemDelegate(new FileRowDelegate(this));
    // Names wider than the list are cut at its edge: a horizontal scroll bar would cover part
    // of the last row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBarBands::Apply(verticalScrollBar());
    setTextElideMode(Qt::ElideNone);
    rowHeight_ = ListRowHeight(*this);
    setGeometry(left, top, width, WholeRowsHeight(*this, height));
    setModel(model_.get());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Click, Shift-click and Ctrl-click are the left button's; the others change nothing.
    AcceptLeftButtonOnly(viewport());
    connect(
        selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection& s, const QItemSelection& d) { OnViewSelectionChanged(s, d); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (onDoubleClick)
            onDoubleClick();
    });
}

FileListControl::~FileListControl() {
    setModel(nullptr);
}

bool FileListControl::SetFolder(const std::filesystem::path& folder, const DiscAccess* disc) {
    folder_ = folder;
    bool ok = true;
    Fill([&] {
        FolderEntries entries;
        ok = ListFolderShowingBusy(folder, disc, entries, error_);
        names_ = std::move(entries.files);
    });
    return ok;
}

void FileListControl::SetFiles(const std::filesystem::path& folder, NameList names) {
    folder_ = folder;
    error_.clear();
    Fill([&] { names_ = std::move(names); });
}

// Replaces every row in one model reset; the list shows the new rows from the top.
void FileListControl::Fill(const std::function<void()>& read) {
    syncing_ = true;
    model_->Reset([&] {
        read();
        selected_.assign(names_.size(), false);
        selectedCount_ = 0;
        selectedIndexSum_ = 0;
        selectedMarked_ = 0;
        Remark();
        ++generation_;
        hoverRow_ = -1;
    });
    syncing_ = false;
    UpdateScrollRange();
    verticalScrollBar()->setValue(0);
    // The scroll bar is shown or hidden for the new range now rather than in the toolkit's
    // queued call: a bar shown once the window's repaint is queued asks for a repaint of its
    // own, which paints it a second time just after the list's first frame.
    QEvent relayout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(this, &relayout);
    viewport()->update();
}

int FileListControl::SingleSelectedIndex() const {
    return selectedCount_ == 1 ? static_cast<int>(selectedIndexSum_) : -1;
}

void FileListControl::SetMarker(const std::string& marker) {
    marker_ = marker;
    Remark();
    selectedMarked_ = 0;
    for (size_t i = 0; i < names_.size(); ++i)
        if (selected_[i] && Marked(i))
            ++selectedMarked_;
}

void FileListControl::Remark() {
    markKnown_.assign(names_.size(), false);
    marked_.assign(names_.size(), false);
}

bool FileListControl::Marked(size_t i) const {
    if (!markKnown_[i]) {
        markKnown_[i] = true;
        marked_[i] = !marker_.empty() && names_[i].find(marker_) != std::string::npos;
    }
    return marked_[i];
}

void FileListControl::ApplyChange(size_t i, bool selected) {
    if (selected_[i] == selected)
        return;
    selected_[i] = selected;
    const int d = selected ? 1 : -1;
    selectedCount_ += d;
    selectedIndexSum_ += d * static_cast<int64_t>(i);
    if (Marked(i))
        selectedMarked_ += d;
}

void FileListControl::SetSelected(int i, bool selected) {
    if (i < 0 || static_cast<size_t>(i) >= names_.size() ||
        selected_[static_cast<size_t>(i)] == selected)
        return;
    ApplyChange(static_cast<size_t>(i), selected);
    ScheduleViewSync();
    if (onClick)
        onClick();
}

// The view's own selection follows the control's once the current event has been handled, so
// that selecting many files one by one costs constant time per file.
void FileListControl::ScheduleViewSync() {
    if (syncPending_)
        return;
    syncPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { SyncView(); }, Qt::QueuedConnection);
}

void FileListControl::SyncView() {
    syncPending_ = false;
    QItemSelection sel;
    const size_t n = selected_.size();
    // The running totals say where the search can end: the one selected file is known, and
    // the search for runs of selected files stops after the last one.
    if (selectedCount_ == 1) {
        const QModelIndex only = model_->index(static_cast<int>(selectedIndexSum_));
        sel.select(only, only);
    }
    size_t left = selectedCount_ > 1 ? static_cast<size_t>(selectedCount_) : 0;
    for (size_t i = 0; i < n && left > 0;) {
        if (!selected_[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < n && selected_[j + 1])
            ++j;
        sel.select(model_->index(static_cast<int>(i)), model_->index(static_cast<int>(j)));
        left -= std::min(left, j - i + 1);
        i = j + 1;
    }
    syncing_ = true;
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    if (!currentIndex().isValid() && !sel.isEmpty())
        selectionModel()->setCurrentIndex(sel.first().topLeft(), QItemSelectionModel::NoUpdate);
    syncing_ = false;
}

void FileListControl::OnViewSelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
    if (syncing_)
        return;
    for (const auto& r : deselected)
        for (int row = r.top(); row <= r.bottom(); ++row)
            ApplyChange(static_cast<size_t>(row), false);
    for (const auto& r : selected)
        for (int row = r.top(); row <= r.bottom(); ++row)
            ApplyChange(static_cast<size_t>(row), true);
    if (press_ == Press::OnFile)
        press_ = Press::OnFileHandled;
    if (onClick)
        onClick();
}

void FileListControl::mousePressEvent(QMouseEvent* e) {
    if (syncPending_)
        SyncView();
    if (!indexAt(e->position().toPoint()).isValid()) {
        // The empty area below the files: the selection stays as it is.
        if (e->button() == Qt::LeftButton)
            press_ = Press::Ignored;
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton)
        press_ = Press::OnFile;
    QAbstractItemView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton) {
        pressedRow_ = indexAt(e->position().toPoint()).row();
        gesture_.Press(e->position().toPoint());
    }
}

void FileListControl::mouseMoveEvent(QMouseEvent* e) {
    if (press_ == Press::Ignored) {
        e->accept();
        return;
    }
    if (!(e->buttons() & Qt::LeftButton))
        gesture_.ButtonUp();
    if (gesture_.Pressed()) {
        const bool canDrag = pressedRow_ >= 0 && pressedRow_ < Count() && IsSelected(pressedRow_);
        switch (gesture_.Moved(e->position().toPoint(), viewport()->rect(), canDrag)) {
        case DragGesture::Step::Held:
            e->accept();
            return;
        case DragGesture::Step::Drag:
            e->accept();
            stopAutoScroll();
            setState(NoState);
            press_ = Press::None; // a drag is no click
            if (onDragStart)
                onDragStart();
            return;
        case DragGesture::Step::Select:
            break;
        }
    }
    QAbstractItemView::mouseMoveEvent(e);
}

void FileListControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QAbstractItemView::mouseReleaseEvent(e);
        return;
    }
    if (press_ == Press::Ignored) {
        press_ = Press::None;
        e->accept();
        return;
    }
    // The release that ends a drag is no click, and the selection stays as it was dragged.
    if (gesture_.End()) {
        press_ = Press::None;
        e->accept();
        return;
    }
    QAbstractItemView::mouseReleaseEvent(e);
    // A click that left the selection as it was still counts as the user's click.
    const bool owed = press_ == Press::OnFile;
    press_ = Press::None;
    if (owed && onClick)
        onClick();
}

// The second press of a double click on a file opens; it is not a click of its own.
void FileListControl::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!indexAt(e->position().toPoint()).isValid()) {
        if (e->button() == Qt::LeftButton)
            press_ = Press::Ignored;
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        press_ = Press::None;
        gesture_.End();
    }
    QAbstractItemView::mouseDoubleClickEvent(e);
}

void FileListControl::SetHeight(int height) {
    designedHeight_ = height;
    resize(width(), WholeRowsHeight(*this, height));
}

// Rows follow the font: a new font gives the list a new height of whole rows.
void FileListControl::changeEvent(QEvent* e) {
    QAbstractItemView::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        rowHeight_ = ListRowHeight(*this);
        SetHeight(designedHeight_);
        updateGeometries();
        viewport()->update();
    }
}

void FileListControl::keyPressEvent(QKeyEvent* e) {
    if (syncPending_)
        SyncView();
    // Return opens the selected files, as a double click on a file does.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::KeypadModifier)) {
        e->accept();
        if (selectedCount_ > 0 && onDoubleClick && !e->isAutoRepeat())
            onDoubleClick();
        return;
    }
    // The desktop's Copy shortcut copies the selected files, not the text of the current row.
    if (e->matches(QKeySequence::Copy)) {
        e->accept();
        if (onCopy && !e->isAutoRepeat())
            onCopy();
        return;
    }
    QAbstractItemView::keyPressEvent(e);
}

// The view. Row i lies at i * RowHeight() in the list's contents; the vertical scroll bar counts
// rows, so the top of the viewport is always the top of a row.

int FileListControl::VisibleRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

int FileListControl::verticalOffset() const {
    return verticalScrollBar()->value() * RowHeight();
}

void FileListControl::UpdateScrollRange() {
    const int visible = VisibleRows();
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(visible);
    bar->setRange(0, std::max(0, Count() - visible));
    horizontalScrollBar()->setRange(0, 0);
}

void FileListControl::updateGeometries() {
    UpdateScrollRange();
    QAbstractItemView::updateGeometries();
}

// Nothing to lay out: the scroll range follows the count of rows. The rows are repainted by
// whoever changes them, so that a new folder is painted once.
void FileListControl::doItemsLayout() {
    updateGeometries();
}

void FileListControl::scrollContentsBy(int, int dy) {
    viewport()->scroll(0, dy * RowHeight());
}

QRect FileListControl::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model_.get() || index.row() >= Count())
        return {};
    const int h = RowHeight();
    return {0, index.row() * h - verticalOffset(), viewport()->width(), h};
}

QModelIndex FileListControl::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    const int y = point.y() + verticalOffset();
    if (y < 0)
        return {};
    const int row = y / RowHeight();
    return row < Count() ? model_->index(row) : QModelIndex();
}

void FileListControl::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model_.get())
        return;
    // The range may still be the one of the folder shown before.
    UpdateScrollRange();
    const int row = index.row();
    const int visible = VisibleRows();
    int top = verticalScrollBar()->value();
    switch (hint) {
    case EnsureVisible:
        if (row < top)
            top = row;
        else if (row >= top + visible)
            top = row - visible + 1;
        break;
    case PositionAtTop:
        top = row;
        break;
    case PositionAtBottom:
        top = row - visible + 1;
        break;
    case PositionAtCenter:
        top = row - visible / 2;
        break;
    }
    verticalScrollBar()->setValue(top);
}

// One column: Up and Down move by a row, Page Up and Page Down by the rows in sight less one,
// Home and End to the first and last row; Left and Right stay.
QModelIndex FileListControl::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int n = Count();
    if (n == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model_->index(0);
    const int row = current.row();
    const int page = std::max(1, VisibleRows() - 1);
    int to = row;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        to = row - 1;
        break;
    case MoveDown:
    case MoveNext:
        to = row + 1;
        break;
    case MovePageUp:
        to = row - page;
        break;
    case MovePageDown:
        to = row + page;
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = n - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model_->index(std::clamp(to, 0, n - 1));
}

// The rows that the rectangle (in viewport coordinates, its corners in any order) touches.
void FileListControl::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const int left = std::min(rect.left(), rect.right());
    const int right = std::max(rect.left(), rect.right());
    const int off = verticalOffset();
    const int top = std::min(rect.top(), rect.bottom()) + off;
    const int bottom = std::max(rect.top(), rect.bottom()) + off;
    const int h = RowHeight();
    const int n = Count();
    QItemSelection selection;
    if (n > 0 && right >= 0 && left < viewport()->width() && bottom >= 0 && top < n * h) {
        const int first = std::max(top, 0) / h;
        const int last = std::min(bottom / h, n - 1);
        selection.select(model_->index(first), model_->index(last));
    }
    selectionModel()->select(selection, command);
}

QRegion FileListControl::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const int h = RowHeight();
    const int off = verticalOffset();
    const int height = viewport()->height();
    const int width = viewport()->width();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid() || range.model() != model_.get())
            continue;
        const int top = std::max(range.top() * h - off, 0);
        const int bottom = std::min((range.bottom() + 1) * h - off, height);
        if (top < bottom)
            region += QRect(0, top, width, bottom - top);
    }
    return region;
}

// Paints the rows within the region to repaint, each through the delegate with the state of
// its selection, focus and pointer.
void FileListControl::paintEvent(QPaintEvent* e) {
    const int n = Count();
    if (n == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
    option.decorationSize = QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    const QStyle::State state = option.state;
    const bool enabled = (state & QStyle::State_Enabled) != 0;
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selections = selectionModel();

    const int h = RowHeight();
    const int off = verticalOffset();
    const QRect area = e->rect();
    const int first = std::max(area.top() + off, 0) / h;
    const int last = std::min((area.bottom() + off) / h, n - 1);
    QPainter painter(viewport());
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model_->index(row);
        option.rect = QRect(0, row * h - off, viewport()->width(), h);
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        if (enabled)
            option.palette.setCurrentColorGroup(QPalette::Normal);
        if (focus && current.row() == row)
            option.state |= QStyle::State_HasFocus;
        option.state.setFlag(QStyle::State_MouseOver, row == hoverRow_);
        option.index = index;
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void FileListControl::SetHoverRow(int row) {
    if (row == hoverRow_)
        return;
    const int old = hoverRow_;
    hoverRow_ = row;
    for (int r : {old, row})
        if (r >= 0 && r < Count())
            viewport()->update(visualRect(model_->index(r)));
}

bool FileListControl::viewportEvent(QEvent* e) {
    switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex index = indexAt(static_cast<QHoverEvent*>(e)->position().toPoint());
        SetHoverRow(index.isValid() ? index.row() : -1);
        break;
    }
    case QEvent::HoverLeave:
    case QEvent::Leave:
        SetHoverRow(-1);
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(e);
}

// Assistive technology hears of the row that takes the focus and of selection changes by row.
void FileListControl::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void FileListControl::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        if (!selected.isEmpty() && selected.first().isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(selected.first().top());
            QAccessible::updateAccessibility(&event);
        }
        if (!deselected.isEmpty() && deselected.first().isValid()) {
            QAccessibleEvent event(this, QAccessible::SelectionRemove);
            event.setChild(deselected.first().top());
            QAccessible::updateAccessibility(&event);
        }
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}
