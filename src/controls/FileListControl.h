#pragma once

#include "controls/DragGesture.h"
#include "disc/DirectoryListing.h"

#include <QAbstractItemView>
#include <QFont>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DiscAccess;
class FileListModel;

// The file list: all ordinary, non-hidden files of one folder, sorted by name, with extended
// selection (click, Shift-click, Ctrl-click). Names are kept as their exact bytes and decoded
// only for display.
//
// Every change of a file's selection runs onClick once before the changing call returns: each
// SetSelected call that changes the file's selection, and each selection the user makes. A
// user's click on a file runs onClick once even when it leaves the selection as it was; a
// click on the empty area below the last file changes nothing. The control keeps running
// totals of the selection so that a handler can ask about it in constant time. Return, with
// at least one file selected, runs onDoubleClick: it opens the selection as a double click does.
// A press on a file and a move with the button held sideways past the drag distance (or out of
// the list) runs onDragStart, with the pressed file selected (see DragGesture); the release that
// ends it is no click. The desktop's Copy shortcut (Ctrl+C) runs onCopy.
//
// The view keeps no data per row: every row is one line of the list's font high, so a row's
// place follows from its number, and only the rows in sight are painted. Opening a folder of
// any size costs the same until its first rows are painted.
class FileListControl : public QAbstractItemView {
    Q_OBJECT
public:
    // font, when given, is the list's own font from the start, so that its rows are measured
    // once, with the font they are drawn in, and not first with the parent's font.
    FileListControl(QWidget* parent, const char* name, int left, int top, int width, int height,
                    const std::optional<QFont>& font = std::nullopt);
    ~FileListControl() override;

    // Lists the files of folder with none selected; with disc given, from that disc (symbolic
    // links that lead off it are left out). Returns false, with an empty list, when the folder
    // cannot be read; Error() then says why.
    bool SetFolder(const std::filesystem::path& folder, const DiscAccess* disc);
    // Shows files already read from folder, in name order, with none selected.
    void SetFiles(const std::filesystem::path& folder, NameList names);
    const std::filesystem::path& Folder() const { return folder_; }
    const std::string& Error() const { return error_; }

    int Count() const { return static_cast<int>(names_.size()); }
    std::string_view Name(int i) const { return names_[static_cast<size_t>(i)]; }
    bool IsSelected(int i) const { return selected_[static_cast<size_t>(i)]; }
    void SetSelected(int i, bool selected);

    // Running totals: how many files are selected, and the one selected file when exactly
    // one is (-1 otherwise).
    int SelectedCount() const { return selectedCount_; }
    int SingleSelectedIndex() const;
    // Names that contain the marker text are counted apart: how many of them are selected.
    void SetMarker(const std::string& marker);
    bool IsMarked(int i) const { return Marked(static_cast<size_t>(i)); }
    int SelectedMarkedCount() const { return selectedMarked_; }

    void SetTop(int top) { move(x(), top); }
    // Shows whole rows only: the list takes the largest height up to this one that does.
    void SetHeight(int height);

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;
    std::function<void()> onDragStart;
    std::function<void()> onCopy;

    // The view: rows of one height, one column, the vertical scroll bar counting rows.
    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class FileListAccessible;

    int RowHeight() const { return rowHeight_; }
    // Rows that fit wholly into the viewport (at least one).
    int VisibleRows() const;
    void UpdateScrollRange();
    void SetHoverRow(int row);
    void Fill(const std::function<void()>& read);
    void ApplyChange(size_t i, bool selected);
    void ScheduleViewSync();
    void SyncView();
    void OnViewSelectionChanged(const class QItemSelection& selected,
                                const class QItemSelection& deselected);
    void Remark();
    bool Marked(size_t i) const;

    std::unique_ptr<FileListModel> model_;
    std::filesystem::path folder_;
    std::string error_;
    NameList names_;
    // One bit a file each, so that a folder of 100,000 files keeps 12 KiB per flag.
    std::vector<bool> selected_;
    // Per name: whether it contains the marker, worked out when first asked (markKnown_ unset
    // until then), so that listing a folder does not search every name.
    mutable std::vector<bool> markKnown_;
    mutable std::vector<bool> marked_;
    std::string marker_;
    int selectedCount_ = 0;
    int64_t selectedIndexSum_ = 0;
    int selectedMarked_ = 0;
    int designedHeight_;
    int rowHeight_ = 1;
    int hoverRow_ = -1;
    // Counts the fills: rows that assistive technology holds from an earlier folder are let go.
    uint64_t generation_ = 0;
    bool syncing_ = false;
    bool syncPending_ = false;
    // The state of one press of the left button: on a file (its click is still owed to the
    // handler until a selection change has run it), or on the empty area (ignored until the
    // button is released).
    enum class Press { None, OnFile, OnFileHandled, Ignored };
    Press press_ = Press::None;
    DragGesture gesture_;
    int pressedRow_ = -1;
};
