/*
 * Shows a picture from a file, at once or when first shown, and keeps tooltips and the focus mark
 * right where controls overlap. A load starts with ClearPicture, so the old picture, its hold and
 * a waiting load are gone before the new file is read. Tooltip requests come from the toolkit or
 * from the timer, and both pass through event, which hands them to the control on top.
 */
#include "controls/ImageControl.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>

ImageControl::ImageControl(QWidget* parent, PictureBudget& budget, const char* name, int left,
                           int top, int width, int height)
    : ClickableLabel(parent), budget_(budget) {
    setObjectName(QString::fromLatin1(name));
    setGeometry(left, top, width, height);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    tipTimer_.setSingleShot(true);
    connect(&tipTimer_, &QTimer::timeout, this, [this] { AskToolTip(); });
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
    // Taken over only once the pixmap exists; on the failures above, the hold stays with the local
    // picture.
    hold_ = std::move(picture.hold);
    hasPicture_ = true;
    pictureHasAlpha_ = pix.hasAlpha();
    setPixmap(pix);
    resize(pix.size());
    // A resize to the same size sends no resize event, so a new picture of the old size needs this
    // call.
    UpdateOpaque();
    return true;
}

void ImageControl::LoadPictureWhenShown(const std::string& path, const DiscAccess* disc) {
    if (!isHidden()) {
        LoadPicture(path, disc);
        return;
    }
    ClearPicture();
    picturePath_ = path;
    pending_ = true;
    pendingDisc_ = disc;
}

void ImageControl::showEvent(QShowEvent* e) {
    if (pending_) {
        // LoadPicture takes the path by reference and first clears picturePath_, so passing the
        // member itself would load nothing.
        const std::string path = picturePath_;
        LoadPicture(path, pendingDisc_);
    }
    ClickableLabel::showEvent(e);
}

void ImageControl::ClearPicture() {
    pending_ = false;
    pendingDisc_ = nullptr;
    picturePath_.clear();
    hasPicture_ = false;
    clear();
    // The label lets go of its pixmap before the hold on the budget is released.
    hold_.Release();
    UpdateOpaque();
}

void ImageControl::resizeEvent(QResizeEvent* e) {
    ClickableLabel::resizeEvent(e);
    UpdateOpaque();
}

void ImageControl::UpdateOpaque() {
    const QSize picture = hasPicture_ ? pixmap().size() : QSize();
    // An overlay 100 by 50 with an opaque picture of 100 by 40 does not count: its lowest ten
    // lines would stay unpainted.
    const bool opaque = overlay_ && hasPicture_ && !pictureHasAlpha_ &&
                        picture.width() >= width() && picture.height() >= height();
    // Changing the attribute makes the window work out its opaque regions afresh.
    if (testAttribute(Qt::WA_OpaquePaintEvent) != opaque)
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void ImageControl::mouseMoveEvent(QMouseEvent* e) {
    if (onMouseMove) {
        e->accept();
        onMouseMove();
        // Kept in this control's own coordinates. Each move restarts the timer, so it runs out
        // only after the pointer has rested.
        restingAt_ = e->position().toPoint();
        tipTimer_.start(style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, this));
        return;
    }
    e->ignore();
}

void ImageControl::paintEvent(QPaintEvent* e) {
    ClickableLabel::paintEvent(e);
    if (!overlay_ || !window())
        return;
    // Geometries are relative to the parent, so comparing them means something only between
    // controls of the same parent.
    const auto* focused = qobject_cast<const ClickableLabel*>(window()->focusWidget());
    if (focused && focused != this && focused->ShowsFocusMark() &&
        focused->parentWidget() == parentWidget() && focused->geometry() == geometry())
        DrawFocusMark(*this, rect());
}

void ImageControl::AskToolTip() {
    QWidget* top = window();
    // The control may have been hidden, or its window left, while the timer ran.
    if (!isVisible() || !top->isActiveWindow())
        return;
    // Uncovered, the toolkit's own request reaches this control.
    QWidget* onTop = top->childAt(mapTo(top, restingAt_));
    if (!onTop || onTop == this)
        return;
    QHelpEvent ask(QEvent::ToolTip, restingAt_, mapToGlobal(restingAt_));
    QCoreApplication::sendEvent(this, &ask);
}

bool ImageControl::event(QEvent* e) {
    if (e->type() == QEvent::Leave || e->type() == QEvent::Hide)
        tipTimer_.stop();
    if (e->type() != QEvent::ToolTip)
        return ClickableLabel::event(e);
    // The toolkit sends the tooltip request to the control the pointer last moved over; a
    // control raised over it in that same move never got one.
    const auto* help = static_cast<QHelpEvent*>(e);
    QWidget* top = window();
    const QPoint inTop = mapTo(top, help->pos());
    QWidget* onTop = top->childAt(inTop);
    if (!onTop || onTop == this || isAncestorOf(onTop))
        return ClickableLabel::event(e);
    // The position is converted for the receiver. If that is an ImageControl too, it finds itself
    // on top and handles the request, so it is not passed on again.
    QHelpEvent forwarded(QEvent::ToolTip, onTop->mapFrom(top, inTop), help->globalPos());
    QCoreApplication::sendEvent(onTop, &forwarded);
    e->setAccepted(forwarded.isAccepted());
    return true;
}
