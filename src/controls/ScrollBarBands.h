#pragma once

#include <QProxyStyle>

class QScrollBar;

// Paints a tall scroll bar in bands of rows, each drawn by the style into a picture of its own
// and then copied into place.
//
// The toolkit's raster painting hands a fill of more than 95 rows (a gradient or a line the
// height of the bar) to a pool of threads and waits for them; waking the threads for a bar a
// few hundred rows tall costs far more than the fill itself, and more still on a busy machine.
// A band is filled on the painting thread. The style draws each band as it draws the whole bar
// (a clip would not do: the style paints the slider differently under one), so the pixels are
// the same.
class ScrollBarBands : public QProxyStyle {
public:
    // Rows of one band: the most that a fill of one span a row keeps on the painting thread.
    static constexpr int kBandRows = 95;

    // Gives bar its bands when the application paints in the toolkit's own style, whose
    // drawing the bands repeat exactly; the style belongs to bar.
    static void Apply(QScrollBar* bar);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override;

private:
    explicit ScrollBarBands(QStyle* base) : QProxyStyle(base) {}
};
