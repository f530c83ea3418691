#pragma once

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The window is designed in pixels at 96 dots per inch: fonts given in points are set in
// pixels, so that they take the designed room on any screen.
inline QFont DesignFont(const char* family, double points, bool bold = false,
                        bool underline = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(static_cast<int>(points * 96.0 / 72.0 + 0.5));
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// Whether a control is shown on its window (also while the window itself is not yet shown).
inline bool Shown(const QWidget* w) {
    return !w->isHidden();
}

// Places a window in the centre of its screen's available area.
inline void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect r = window->frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    window->move(r.topLeft());
}
