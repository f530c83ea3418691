/*
 * Supplies the accessible objects that Qt asks for through ClickableFactory: one kind for
 * clickable labels and pictures, another for a window marked by MarkOverlayWindow. Role, state,
 * name and actions are read from the control at each query, so nothing has to be kept in step. The
 * overlay is kept out twice: it reports itself invisible, and its window does not list it as a
 * child.
 */
#include "controls/ImageAccessibility.h"

#include "controls/ImageControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>

namespace {

constexpr const char* kOverlayWindow = "qvHoverOverlayWindow";

bool IsOverlay(const QObject* object) {
    const auto* image = qobject_cast<const ImageControl*>(object);
    return image && image->IsOverlay();
}

bool HasPicture(const ClickableLabel* control) {
    const auto* image = qobject_cast<const ImageControl*>(control);
    return image && image->HasPicture();
}

class ClickableAccessible : public QAccessibleWidget {
public:
    explicit ClickableAccessible(ClickableLabel* control)
        : QAccessibleWidget(control, QAccessible::Button), control_(control) {}

    // The overlay is tested first, since it may be pressable and would otherwise read as a button
    // or link.
    QAccessible::Role role() const override {
        if (IsOverlay(control_))
            return QAccessible::Graphic;
        if (!control_->Pressable())
            return qobject_cast<ImageControl*>(control_) ? QAccessible::Graphic
                                                         : QAccessible::StaticText;
        return control_->isLink ? QAccessible::Link : QAccessible::Button;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The overlay, and a label or picture that shows nothing and takes no press (an
        // empty caption), are nothing to read.
        if (IsOverlay(control_) ||
            (!control_->Pressable() && control_->text().isEmpty() && !HasPicture(control_)))
            s.invisible = true;
        if (control_->checkable) {
            s.checkable = true;
            s.checked = control_->IsChecked();
        }
        return s;
    }

    QStringList actionNames() const override {
        if (IsOverlay(control_) || !control_->Pressable())
            return {};
        return {pressAction()};
    }

    void doAction(const QString& name) override {
        // Tests again what actionNames tests, since the control may have changed since the actions
        // were listed.
        if (name != pressAction() || IsOverlay(control_) || !control_->Pressable())
            return;
        // The press may open a modal window: it runs once this call has returned.
        QPointer<ClickableLabel> control = control_;
        // The guarded pointer turns null when the control is destroyed, so a press still waiting
        // then does nothing.
        QMetaObject::invokeMethod(
            control_,
            [control] {
                if (control)
                    control->Press();
            },
            Qt::QueuedConnection);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (IsOverlay(control_))
                return {};
            const QString name = control_->accessibleName();
            return name.isEmpty() ? control_->text() : name;
        }
        return QAccessibleWidget::text(t);
    }

private:
    ClickableLabel* control_;
};

// A window that holds a hover overlay: its children as assistive technology sees them, without
// the overlay.
class WindowWithOverlay : public QAccessibleWidget {
public:
    explicit WindowWithOverlay(QWidget* w) : QAccessibleWidget(w, QAccessible::Window) {}

    // The count, child and indexOfChild all go through Children, so their indexes agree; mixing in
    // the base class's answers would count the overlay.
    int childCount() const override { return static_cast<int>(Children().size()); }

    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> children = Children();
        if (index < 0 || index >= children.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // Gives -1 for the overlay and for anything else that is not in the list.
        return static_cast<int>(Children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

private:
    QList<QWidget*> Children() const {
        QList<QWidget*> out;
        for (QObject* o : widget()->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // A dialog parented to this window is a window of its own, not part of its content.
            if (w && !w->isWindow() && !IsOverlay(w))
                out.append(w);
        }
        return out;
    }
};

// Returning null for other objects lets Qt go on to its other factories. The cast also matches
// classes derived from ClickableLabel, such as ImageControl.
QAccessibleInterface* ClickableFactory(const QString&, QObject* object) {
    if (auto* control = qobject_cast<ClickableLabel*>(object))
        return new ClickableAccessible(control);
    if (object && object->isWidgetType() && object->property(kOverlayWindow).toBool())
        return new WindowWithOverlay(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void MarkOverlayWindow(QWidget& window) {
    // Qt keeps the interface it first makes for an object, so a mark set after that would have no
    // effect.
    window.setProperty(kOverlayWindow, true);
}

void InstallImageAccessibility() {
    // Qt asks the factory installed last first. Taking this one out and adding it again gives it
    // that place without a second entry.
    QAccessible::removeFactory(ClickableFactory);
    QAccessible::installFactory(ClickableFactory);
}
