#include "controls/DropDownList.h"

#include <QEvent>
#include <QSignalBlocker>

namespace {
// The exact bytes of an entry; the shown text is decoded from them.
constexpr int kBytesRole = Qt::UserRole + 1;
} // namespace

DropDownList::DropDownList(QWidget* parent, const char* name, int left, int top, int width,
                           const std::optional<QFont>& font)
    : QComboBox(parent) {
    setObjectName(QString::fromLatin1(name));
    if (font) {
        settingFirstFont_ = true;
        setFont(*font);
        settingFirstFont_ = false;
    }
    setEditable(false);
    move(left, top);
    resize(width, sizeHint().height());
    // Changes made by code happen with signals blocked, so this sees only the user's.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (onClick)
            onClick();
    });
}

void DropDownList::changeEvent(QEvent* e) {
    // The toolkit passes a new font on to the pop-up list, and builds it to do so. The first
    // font comes before the pop-up is built and before any size is worked out; the pop-up takes
    // the list's font when it is first needed.
    if (e->type() == QEvent::FontChange && settingFirstFont_) {
        QWidget::changeEvent(e);
        return;
    }
    QComboBox::changeEvent(e);
}

void DropDownList::Clear() {
    QSignalBlocker block(this);
    clear();
}

void DropDownList::AddItem(const std::string& text) {
    QSignalBlocker block(this);
    const int before = currentIndex();
    addItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    setItemData(count() - 1, QByteArray::fromStdString(text), kBytesRole);
    // Adding the first entry must not select it.
    if (currentIndex() != before)
        setCurrentIndex(before);
}

std::string DropDownList::Text(int i) const {
    return itemData(i, kBytesRole).toByteArray().toStdString();
}

void DropDownList::SetItemData(int i, int data) {
    setItemData(i, data, Qt::UserRole);
}

int DropDownList::ItemData(int i) const {
    return itemData(i, Qt::UserRole).toInt();
}

void DropDownList::SetSelectedIndex(int i) {
    {
        QSignalBlocker block(this);
        setCurrentIndex(i);
    }
    if (onClick && currentIndex() >= 0)
        onClick();
}
