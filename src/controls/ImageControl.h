#pragma once

#include "controls/ClickableLabel.h"
#include "pictures/PictureFile.h"

#include <QPoint>
#include <QTimer>
#include <functional>
#include <string>

class QWidget;

// An image control: shows a picture at its natural size and takes that size. Without a
// picture it is transparent but still receives the pointer and clicks. Pictures are loaded
// from their files each time they are set (ReadPicture), within the room of the window's
// picture budget.
class ImageControl : public ClickableLabel {
    Q_OBJECT
public:
    ImageControl(QWidget* parent, PictureBudget& budget, const char* name, int left, int top,
                 int width, int height);

    // Loads a picture file (native path). On failure the control becomes empty and false is
    // returned; its size is then kept. The picture it held before is let go first. With disc
    // given, the file is read from that disc.
    bool LoadPicture(const std::string& path, const DiscAccess* disc = nullptr);
    // Sets a picture that is loaded from its file when the control is next shown, or at once
    // when it is not hidden: a control that the first frame does not show reads nothing before
    // it. A LoadPicture or ClearPicture before then replaces it. disc must outlive the control.
    void LoadPictureWhenShown(const std::string& path, const DiscAccess* disc = nullptr);
    // Removes the picture.
    void ClearPicture();
    // The path last given to LoadPicture or LoadPictureWhenShown (empty when none), and whether
    // it loaded.
    const std::string& PicturePath() const { return picturePath_; }
    bool HasPicture() const { return hasPicture_; }

    void Move(int left, int top) { move(left, top); }
    int Left() const { return x(); }
    int Top() const { return y(); }

    std::function<void()> onMouseMove;

    // Makes this control the overlay that lies over the picture buttons and takes their
    // clicks: assistive technology does not see it as a control of its own, and it shows the
    // focus mark of the focused control beneath it.
    void MakeOverlay() { overlay_ = true; }
    bool IsOverlay() const { return overlay_; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // The tooltip is asked of the control that lies on top where the pointer rests: when
    // another control has moved over this one since the pointer arrived (the hover overlay),
    // the tooltip shown is that control's, not this one's. A control that covered this one in
    // the handling of the pointer's move can cancel the toolkit's own request (its showing
    // counts as the pointer leaving the control it replaced), so a move that is handled here
    // asks for the tooltip itself once the pointer has rested, unless the pointer leaves first.
    bool event(QEvent* e) override;

private:
    void AskToolTip();
    // The overlay with a picture without transparency that covers all of it paints every pixel
    // of it: the toolkit then paints nothing of what lies beneath when it moves. (Only the
    // overlay: every opaque control makes the window's work out of its opaque regions dearer
    // each time the overlay is shown or hidden.)
    void UpdateOpaque();

    PictureBudget& budget_;
    QTimer tipTimer_;
    QPoint restingAt_;
    PictureHold hold_;
    std::string picturePath_;
    bool hasPicture_ = false;
    bool pictureHasAlpha_ = false;
    bool overlay_ = false;
    // A picture set by LoadPictureWhenShown and not yet loaded, with the disc it is read from.
    bool pending_ = false;
    const DiscAccess* pendingDisc_ = nullptr;
};
