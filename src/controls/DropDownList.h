#pragma once

#include <QComboBox>
#include <QFont>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A drop-down list whose entry can only be chosen from the list. A user's choice runs onClick
// once when it changes the selection; choosing the entry already shown runs nothing.
// SetSelectedIndex runs onClick once before it returns. Adding entries never selects one by
// itself.
class DropDownList : public QComboBox {
    Q_OBJECT
public:
    // font, when given, is the list's own font from the start, so that its height is worked
    // out once, with the text it will show, and not first with the parent's font.
    DropDownList(QWidget* parent, const char* name, int left, int top, int width,
                 const std::optional<QFont>& font = std::nullopt);

    void Clear();
    void AddItem(const std::string& text);
    int Count() const { return count(); }
    std::string Text(int i) const;
    void SetItemData(int i, int data);
    int ItemData(int i) const;
    int SelectedIndex() const { return currentIndex(); }
    void SetSelectedIndex(int i);

    std::function<void()> onClick;

protected:
    void changeEvent(QEvent* e) override;

private:
    bool settingFirstFont_ = false;
};
