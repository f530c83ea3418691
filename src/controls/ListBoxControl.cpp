#include "controls/ListBoxControl.h"

ListBoxControl::ListBoxControl(QWidget* parent, const char* name, int left, int top, int width,
                               int height)
    : QListWidget(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    setSelectionMode(QAbstractItemView::SingleSelection);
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

int ListBoxControl::SelectedIndex() const {
    const auto items = selectedItems();
    return items.isEmpty() ? -1 : row(items.first());
}

void ListBoxControl::SetSelectedIndex(int i) {
    fromCode_ = true;
    setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
    fromCode_ = false;
    if (onClick && SelectedIndex() >= 0)
        onClick();
}
