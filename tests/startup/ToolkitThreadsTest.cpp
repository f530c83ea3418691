#include "startup/CreateApplication.h"
#include "support/DesktopEnvironment.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>

namespace {

long ThreadCount() {
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                         std::filesystem::directory_iterator());
}

// A gradient over a thousand rows, which the toolkit would split over a thread a core, starts
// at most one thread, and is painted in full. In a fresh process, where no painting has started
// any thread yet.
TEST(ToolkitThreads, ATallGradientIsPaintedOnAtMostOneMoreThread) {
    if (DesktopVariant() != "toolkit-threads") {
        EXPECT_EQ(RunTestsInFreshProcess("ToolkitThreads.*", "toolkit-threads"), 0);
        return;
    }
    LimitToolkitThreads();
    QImage image(16, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    const long before = ThreadCount();
    {
        QLinearGradient gradient(0, 0, 16, 0);
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::blue);
        QPainter p(&image);
        p.fillRect(image.rect(), gradient);
    }
    EXPECT_LE(ThreadCount(), before + 1);
    // Every row is the same blend from black to blue, none left white.
    EXPECT_LT(qBlue(image.pixel(0, 0)), 32);
    EXPECT_GT(qBlue(image.pixel(15, 0)), 224);
    EXPECT_EQ(qRed(image.pixel(0, 0)) + qRed(image.pixel(15, 0)), 0);
    const QImage firstRow = image.copy(0, 0, 16, 1);
    for (int y = 1; y < image.height(); ++y)
        ASSERT_EQ(image.copy(0, y, 16, 1), firstRow) << y;
}

} // namespace
