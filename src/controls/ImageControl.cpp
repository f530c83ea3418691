#include "controls/ImageControl.h"

#include <QFile>
#include <QMouseEvent>
#include <QPixmap>

ImageControl::ImageControl(QWidget* parent, const char* name, int left, int top, int width,
                           int height)
    : ClickableLabel(parent) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool ImageControl::LoadPicture(const std::string& path) {
    picturePath_ = path;
    QPixmap pix;
    if (!path.empty())
        pix.load(QFile::decodeName(QByteArray::fromStdString(path)));
    if (pix.isNull()) {
        hasPicture_ = false;
        clear();
        return false;
    }
    hasPicture_ = true;
    setPixmap(pix);
    resize(pix.size());
    return true;
}

void ImageControl::ClearPicture() {
    picturePath_.clear();
    hasPicture_ = false;
    clear();
}

void ImageControl::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) {
        e->accept();
        onMouseMove();
        return;
    }
    e->ignore();
}
