#pragma once

#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <string>

// The folder list of the folder picker: the folders from a drive's root down to the open
// folder, one below the other, and the open folder's sub-folders (hidden ones left out) below
// it. A double click opens a folder; a single click only highlights it. Opening a folder, by
// the user or by SetPath, runs onChange once before the call returns. Names are kept as their
// exact bytes and decoded only for display.
class FolderTree : public QTreeWidget {
    Q_OBJECT
public:
    FolderTree(QWidget* parent, const char* name, int left, int top, int width, int height);

    // Opens folder, shown below root (the drive's root folder).
    void SetPath(const std::filesystem::path& root, const std::filesystem::path& folder);
    const std::filesystem::path& Path() const { return path_; }
    const std::filesystem::path& Root() const { return root_; }

    // Rows, top to bottom: the folder each one stands for.
    int Count() const;
    std::filesystem::path RowPath(int row) const;
    QTreeWidgetItem* Row(int row) const;

    std::function<void()> onChange;

private:
    void Fill();
    void Open(QTreeWidgetItem* item);

    std::filesystem::path root_;
    std::filesystem::path path_;
};
