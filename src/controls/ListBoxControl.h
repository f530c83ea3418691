#pragma once

#include <QListWidget>
#include <functional>
#include <string>

// A single-selection list box, entries in the order added. Selecting a row, by the user or by
// SetSelectedIndex, runs onClick once before the call returns; a double click on a row first
// delivers the click, then onDoubleClick.
class ListBoxControl : public QListWidget {
    Q_OBJECT
public:
    ListBoxControl(QWidget* parent, const char* name, int left, int top, int width, int height);

    void Clear();
    void AddItem(const std::string& text);
    int Count() const { return count(); }
    std::string Text(int i) const;
    int SelectedIndex() const;
    void SetSelectedIndex(int i);

    std::function<void()> onClick;
    std::function<void()> onDoubleClick;

private:
    bool fromCode_ = false;
};
