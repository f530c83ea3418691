#pragma once

#include <QEvent>
#include <QObject>

// Notes when the widget it is installed on has been painted; the benchmarks clear `painted`,
// act, and let the toolkit work until it is set.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};
