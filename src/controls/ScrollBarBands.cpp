/*
 * Installs a proxy style on one scroll bar, whose later paints run the base style once per band
 * into a single reused image, or once directly where bands do not apply.
 */
#include "controls/ScrollBarBands.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

void ScrollBarBands::Apply(QScrollBar* bar) {
    const QString fusion = QStringLiteral("fusion");
    if (QApplication::style()->name().compare(fusion, Qt::CaseInsensitive) != 0)
        return;
    // QProxyStyle takes ownership of its base, so it gets a new style and not the application's
    // shared one.
    QStyle* base = QStyleFactory::create(fusion);
    if (!base)
        return;
    auto* bands = new ScrollBarBands(base);
    // setStyle takes no ownership; as a child, the style is deleted with the bar.
    bands->setParent(bar);
    bar->setStyle(bands);
}

void ScrollBarBands::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                        QPainter* painter, const QWidget* widget) const {
    const QRect bar = option->rect;
    const QPaintDevice* device = painter->device();
    // Under scaling or rotation, band pixels would not map one to one onto the device.
    if (control != CC_ScrollBar || bar.height() <= kBandRows || bar.width() <= 0 || !device ||
        device->devicePixelRatio() != 1.0 ||
        painter->transform().type() > QTransform::TxTranslate) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QImage band(bar.width(), kBandRows, QImage::Format_ARGB32_Premultiplied);
    for (int top = bar.top(); top <= bar.bottom(); top += kBandRows) {
        band.fill(Qt::transparent);
        {
            QPainter p(&band);
            p.setFont(painter->font());
            p.setPen(painter->pen());
            p.setBrush(painter->brush());
            p.setBackground(painter->background());
            p.setBackgroundMode(painter->backgroundMode());
            p.setRenderHints(painter->renderHints());
            p.setLayoutDirection(painter->layoutDirection());
            p.translate(-bar.left(), -top);
            QProxyStyle::drawComplexControl(control, option, &p, widget);
        }
        // A 200-row bar at top 0 has bands at 0, 95 and 190; the last copies min(95, 199 + 1 -
        // 190) = 10 rows.
        const int rows = std::min(kBandRows, bar.bottom() + 1 - top);
        painter->drawImage(QPoint(bar.left(), top), band, QRect(0, 0, bar.width(), rows));
    }
}
