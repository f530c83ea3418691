#include "controls/ImageAccessibility.h"

#include "controls/ImageControl.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class ImageButtonAccessible : public QAccessibleWidget {
public:
    explicit ImageButtonAccessible(ImageControl* control)
        : QAccessibleWidget(control, QAccessible::Button), control_(control) {}

    QStringList actionNames() const override {
        return control_->onPress ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& name) override {
        if (name == pressAction() && control_->onPress)
            control_->onPress();
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return control_->accessibleName();
        return QAccessibleWidget::text(t);
    }

private:
    ImageControl* control_;
};

QAccessibleInterface* ImageButtonFactory(const QString&, QObject* object) {
    if (auto* control = qobject_cast<ImageControl*>(object))
        return new ImageButtonAccessible(control);
    return nullptr;
}

} // namespace

void InstallImageAccessibility() {
    QAccessible::removeFactory(ImageButtonFactory);
    QAccessible::installFactory(ImageButtonFactory);
}
