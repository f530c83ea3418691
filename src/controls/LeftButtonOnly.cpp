/*
 * An event filter that swallows the press, release and double click of other buttons and lets
 * everything else through.
 */
#include "controls/LeftButtonOnly.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

class LeftButtonFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) {
                // Accepted as well as filtered, so that Qt does not offer the event to the parent
                // widget.
                e->accept();
                return true;
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

void AcceptLeftButtonOnly(QWidget* widget) {
    // The widget owns the filter, which is deleted with it.
    widget->installEventFilter(new LeftButtonFilter(widget));
}
