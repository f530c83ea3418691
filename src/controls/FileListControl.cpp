#include "controls/FileListControl.h"

#include "disc/DiscAccess.h"

#include "controls/LeftButtonOnly.h"
#include "controls/ListRows.h"
#include "disc/DirectoryListing.h"

#include <QAbstractListModel>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMouseEvent>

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
                                 int height)
    : QListView(parent), model_(std::make_unique<FileListModel>(names_)), designedHeight_(height) {
    setObjectName(QString::fromLatin1(name));
    setItemDelegate(new WholeRowDelegate(this));
    // Names wider than the list are cut at its edge: a horizontal scroll bar would cover part
    // of the last row.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setGeometry(left, top, width, WholeRowsHeight(*this, height));
    setModel(model_.get());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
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
        ok = disc ? disc->List(folder, entries, error_)
                  : ListFolder(folder, nullptr, entries, error_);
        names_ = std::move(entries.files);
    });
    return ok;
}

void FileListControl::SetFiles(const std::filesystem::path& folder, NameList names) {
    folder_ = folder;
    error_.clear();
    Fill([&] { names_ = std::move(names); });
}

// Replaces every row in one model reset; the view lays out rows of one uniform size.
void FileListControl::Fill(const std::function<void()>& read) {
    syncing_ = true;
    model_->Reset([&] {
        read();
        selected_.assign(names_.size(), 0);
        selectedCount_ = 0;
        selectedIndexSum_ = 0;
        selectedMarked_ = 0;
        Remark();
    });
    syncing_ = false;
}

int FileListControl::SingleSelectedIndex() const {
    return selectedCount_ == 1 ? static_cast<int>(selectedIndexSum_) : -1;
}

void FileListControl::SetMarker(const std::string& marker) {
    marker_ = marker;
    Remark();
    selectedMarked_ = 0;
    for (size_t i = 0; i < names_.size(); ++i)
        if (selected_[i] && marked_[i])
            ++selectedMarked_;
}

void FileListControl::Remark() {
    marked_.assign(names_.size(), 0);
    if (marker_.empty())
        return;
    for (size_t i = 0; i < names_.size(); ++i)
        marked_[i] = names_[i].find(marker_) != std::string::npos;
}

void FileListControl::ApplyChange(size_t i, bool selected) {
    if ((selected_[i] != 0) == selected)
        return;
    selected_[i] = selected;
    const int d = selected ? 1 : -1;
    selectedCount_ += d;
    selectedIndexSum_ += d * static_cast<int64_t>(i);
    if (marked_[i])
        selectedMarked_ += d;
}

void FileListControl::SetSelected(int i, bool selected) {
    if (i < 0 || static_cast<size_t>(i) >= names_.size() ||
        (selected_[static_cast<size_t>(i)] != 0) == selected)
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
    for (size_t i = 0; i < n;) {
        if (!selected_[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < n && selected_[j + 1])
            ++j;
        sel.select(model_->index(static_cast<int>(i)), model_->index(static_cast<int>(j)));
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
    QListView::mousePressEvent(e);
}

void FileListControl::mouseMoveEvent(QMouseEvent* e) {
    if (press_ == Press::Ignored) {
        e->accept();
        return;
    }
    QListView::mouseMoveEvent(e);
}

void FileListControl::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(e);
        return;
    }
    if (press_ == Press::Ignored) {
        press_ = Press::None;
        e->accept();
        return;
    }
    QListView::mouseReleaseEvent(e);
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
    if (e->button() == Qt::LeftButton)
        press_ = Press::None;
    QListView::mouseDoubleClickEvent(e);
}

void FileListControl::SetHeight(int height) {
    designedHeight_ = height;
    resize(width(), WholeRowsHeight(*this, height));
}

// Rows follow the font: a new font gives the list a new height of whole rows.
void FileListControl::changeEvent(QEvent* e) {
    QListView::changeEvent(e);
    if (e->type() == QEvent::FontChange)
        SetHeight(designedHeight_);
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
    QListView::keyPressEvent(e);
}
