/*
 * Rebuilds the whole tree each time a folder is opened. SetPath normalises both paths, Fill turns
 * them into a chain of nested rows with the open folder's sub-folders below, and onChange runs
 * last, when rows and paths agree. Each row carries its path in a data role, so a double click and
 * RowPath do not depend on the displayed text.
 */
#include "controls/FolderTree.h"

#include "disc/DirectoryListing.h"
#include "system/DisplayText.h"

#include <QApplication>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole + 1;

// The new row belongs to no tree yet: the caller must add it to one, which then owns it.
QTreeWidgetItem* NewRow(const std::filesystem::path& p, const std::string& label,
                        const QIcon& icon) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(DisplayText(label)));
    // Kept as raw bytes because a file name need not be valid UTF-8, and a trip through QString
    // could change it.
    item->setData(0, kPathRole, QByteArray::fromStdString(p.native()));
    item->setIcon(0, icon);
    return item;
}

std::filesystem::path ItemPath(const QTreeWidgetItem* item) {
    return item->data(0, kPathRole).toByteArray().toStdString();
}

} // namespace

FolderTree::FolderTree(QWidget* parent, const char* name, int left, int top, int width, int height)
    : QTreeWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    // The one column is read by this name (the toolkit would call it "1").
    setHeaderLabels({QStringLiteral("Folders")});
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(false);
    setIndentation(12);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { Open(item); });
}

void FolderTree::SetPath(const std::filesystem::path& root, const std::filesystem::path& folder) {
    root_ = root.lexically_normal();
    path_ = folder.lexically_normal();
    // Normalising keeps a trailing slash, and parent_path then takes off just that: "/media/a/"
    // becomes "/media/a". The length test leaves "/" as it is.
    if (path_.native().size() > 1 && path_.native().back() == '/')
        path_ = path_.parent_path();
    if (root_.native().size() > 1 && root_.native().back() == '/')
        root_ = root_.parent_path();
    Fill();
    if (onChange)
        onChange();
}

void FolderTree::Open(QTreeWidgetItem* item) {
    // ItemPath returns a copy, so the path outlives the row, which Fill deletes when it clears the
    // tree.
    if (item)
        SetPath(root_, ItemPath(item));
}

void FolderTree::Fill() {
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    // The chain from the root down to the open folder; a folder outside the root stands alone.
    std::vector<std::filesystem::path> chain;
    // With root "/media" and folder "/media/a/b" this is "a/b", giving the rows "/media",
    // "/media/a" and "/media/a/b". The root itself gives ".", which is skipped, and "/home" gives
    // "../home", which counts as outside.
    const auto rel = path_.lexically_relative(root_);
    if (!rel.empty() && *rel.begin() != "..") {
        chain.push_back(root_);
        for (const auto& part : rel)
            if (part != ".")
                chain.push_back(chain.back() / part);
    } else {
        chain.push_back(path_);
    }
    QTreeWidgetItem* parent = nullptr;
    for (size_t i = 0; i < chain.size(); ++i) {
        // The top row shows its full path: a root such as "/" has no file name to show.
        const std::string label = i == 0 ? chain[i].native() : chain[i].filename().native();
        QTreeWidgetItem* item = NewRow(chain[i], label, open);
        if (parent)
            parent->addChild(item);
        else
            addTopLevelItem(item);
        parent = item;
    }
    FolderEntries entries;
    std::string error;
    // The chain has at least one entry, so parent is now the open folder's row. If the folder
    // cannot be read, the chain still stands, with nothing below it.
    if (ListFolder(path_, nullptr, entries, error)) {
        for (size_t i = 0; i < entries.folders.size(); ++i) {
            const std::string n(entries.folders[i]);
            parent->addChild(NewRow(path_ / n, n, closed));
        }
    }
    // Expansion by code still works although the user's is switched off; it comes last, when the
    // rows to expand exist.
    expandAll();
    setCurrentItem(parent);
}

int FolderTree::Count() const {
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(this)); *it; ++it)
        ++n;
    return n;
}

// Walks from the top on each call. A row out of range gives null, which RowPath turns into an
// empty path.
QTreeWidgetItem* FolderTree::Row(int row) const {
    int n = 0;
    for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(this)); *it; ++it, ++n)
        if (n == row)
            return *it;
    return nullptr;
}

std::filesystem::path FolderTree::RowPath(int row) const {
    const QTreeWidgetItem* item = Row(row);
    return item ? ItemPath(item) : std::filesystem::path();
}
