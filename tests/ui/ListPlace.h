#pragma once

#include <QAbstractItemView>
#include <QFontMetrics>
#include <gtest/gtest.h>

// A list box at its designed place: left, top and width as designed, its height the designed
// one cut down to whole rows (less than one row shorter, never taller).
inline void ExpectListAt(const QAbstractItemView* list, QRect designed) {
    const QRect r = list->geometry();
    const std::string name = list->objectName().toStdString();
    EXPECT_EQ(r.topLeft(), designed.topLeft()) << name;
    EXPECT_EQ(r.width(), designed.width()) << name;
    const int row = list->model() && list->model()->rowCount() > 0
                        ? list->visualRect(list->model()->index(0, 0)).height()
                        : QFontMetrics(list->font()).height();
    EXPECT_LE(r.height(), designed.height()) << name;
    EXPECT_GT(r.height(), designed.height() - row) << name;
}
