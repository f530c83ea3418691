#include "controls/ImageControl.h"

#include <QMouseEvent>
#include <QPixmap>

ImageControl::ImageControl(QWidget* parent, PictureBudget& budget, const char* name, int left,
                           int top, int width, int height)
    : ClickableLabel(parent), budget_(budget) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool ImageControl::LoadPicture(const std::string& path, const DiscAccess* disc) {
    ClearPicture();
    picturePath_ = path;
    Picture picture;
    if (path.empty() || !ReadPicture(path, budget_, picture, nullptr, disc))
        return false;
    const QPixmap pix = QPixmap::fromImage(std::move(picture.image));
    if (pix.isNull())
        return false;
    hold_ = std::move(picture.hold);
    hasPicture_ = true;
    setPixmap(pix);
    resize(pix.size());
    return true;
}

void ImageControl::ClearPicture() {
    picturePath_.clear();
    hasPicture_ = false;
    clear();
    hold_.Release();
}

void ImageControl::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) {
        e->accept();
        onMouseMove();
        return;
    }
    e->ignore();
}

void ImageControl::paintEvent(QPaintEvent* e) {
    ClickableLabel::paintEvent(e);
    if (!overlay_ || !window())
        return;
    const QWidget* focused = window()->focusWidget();
    if (focused && focused != this && focused->hasFocus() &&
        focused->parentWidget() == parentWidget() && focused->geometry() == geometry())
        DrawFocusMark(*this, rect());
}
