#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Every test program starts Qt on the offscreen platform, so window tests run without a display.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
