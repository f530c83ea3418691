/*
 * Paints the same vertical scroll bar through two styles and demands identical pixels. The fixture
 * lets ScrollBarBands give the bar a style and creates a separate Fusion style as the reference.
 * One test hands both styles the same hand-built option, so each state, value and height is set
 * without a shown bar or a real pointer. The other grabs the widget itself, switching its style
 * between the grabs.
 */
#include "controls/ScrollBarBands.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A tall scroll bar painted band by band must look exactly as the style paints it in one go,
// in every state and at heights around the band's, over whatever lies beneath it.
class ScrollBarBandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScrollBarBands::Apply(&bar);
        bands = bar.style();
        plain.reset(QStyleFactory::create(QStringLiteral("fusion")));
        ASSERT_NE(bands, QApplication::style()) << "the bar has no bands of its own";
    }

    QImage Paint(QStyle* style, const QStyleOptionSlider& option) {
        QImage image(option.rect.size(), QImage::Format_RGB32);
        // A pixel that one style paints and the other leaves alone shows up as a difference
        // against this unlikely colour.
        image.fill(Qt::magenta);
        QPainter p(&image);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &p, &bar);
        return image;
    }

    QScrollBar bar{Qt::Vertical};
    // Not owned here; it must stay alive while the bar's style is switched away and back.
    QStyle* bands = nullptr;
    std::unique_ptr<QStyle> plain;
};

TEST_F(ScrollBarBandsTest, BarLooksAsTheStylePaintsIt) {
    struct State {
        const char* what;
        QStyle::SubControls active;
        QStyle::State flags;
    };
    const State states[] = {
        {"at rest", QStyle::SC_None, {}},
        {"pointer over the slider", QStyle::SC_ScrollBarSlider, QStyle::State_MouseOver},
        {"slider pressed", QStyle::SC_ScrollBarSlider, QStyle::State_Sunken},
        {"arrow down pressed", QStyle::SC_ScrollBarAddLine, QStyle::State_Sunken},
        {"arrow up under the pointer", QStyle::SC_ScrollBarSubLine, QStyle::State_MouseOver},
        {"page below under the pointer", QStyle::SC_ScrollBarAddPage, QStyle::State_MouseOver},
    };
    const int heights[] = {30, ScrollBarBands::kBandRows, ScrollBarBands::kBandRows + 1, 129, 240,
                           443};
    // With a page of 20, the slider's share of even 443 rows is 443 * 20 / 10010, under one row,
    // so the style's minimum slider length applies. Value 17 is likewise less than one row from
    // the top.
    const int maximum = 9990;
    for (int height : heights)
        for (int value : {0, 17, maximum / 2, maximum})
            for (const State& s : states)
                for (bool enabled : {true, false}) {
                    QStyleOptionSlider o;
                    o.initFrom(&bar);
                    o.rect = QRect(0, 0, 14, height);
                    o.orientation = Qt::Vertical;
                    o.minimum = 0;
                    o.maximum = maximum;
                    o.pageStep = 20;
                    o.singleStep = 1;
                    o.sliderPosition = value;
                    o.sliderValue = value;
                    o.subControls = QStyle::SC_All;
                    o.activeSubControls = s.active;
                    // initFrom copies the enabled state of the bar, so it is cleared first;
                    // otherwise the disabled rounds would paint an enabled bar.
                    o.state = (o.state & ~QStyle::State_Enabled) | s.flags;
                    if (enabled)
                        o.state |= QStyle::State_Enabled;
                    const std::string what = std::string(s.what) + ", height " +
                                             std::to_string(height) + ", value " +
                                             std::to_string(value) + (enabled ? "" : ", disabled");
                    EXPECT_TRUE(Paint(bands, o) == Paint(plain.get(), o)) << what;
                }
}

TEST_F(ScrollBarBandsTest, ShownBarLooksAsTheApplicationStylePaintsIt) {
    // The range comes before the values, because setValue clamps to it: under the default maximum
    // of 99, 4000 would become 99.
    bar.setRange(0, 9990);
    bar.setPageStep(20);
    for (int value : {0, 4000, 9990}) {
        bar.resize(14, 240);
        bar.setValue(value);
        const QImage banded = bar.grab().toImage();
        bar.setStyle(QApplication::style());
        const QImage whole = bar.grab().toImage();
        // Without this the next value would compare the application style with itself.
        bar.setStyle(bands);
        EXPECT_TRUE(banded == whole) << "value " << value;
    }
}

} // namespace
