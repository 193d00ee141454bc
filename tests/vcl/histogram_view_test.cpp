// The histogram's cut markers: the nearer one follows the mouse, in the histogram's values.
#include "vcl/histogram_view.h"

#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "qt_test_environment.h"

namespace korimo::vcl {
namespace {

TEST(HistogramView, TheNearerMarkerFollowsTheMouse) {
    THistogramView view(nullptr);
    view.resize(200, 80);
    view.SetHistogram({1, 10, 100, 1000}, 100, 300);  // one value a pixel
    view.SetCuts(150, 250);
    std::vector<std::tuple<double, double, bool>> dragged;
    view.OnCutsDragged = [&](double low, double high, bool finished) {
        dragged.emplace_back(low, high, finished);
    };
    EXPECT_DOUBLE_EQ(view.XOf(150), 50);
    EXPECT_DOUBLE_EQ(view.ValueAt(150), 250);

    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(60, 40));  // nearer the low marker
    QTest::mouseMove(&view, QPoint(20, 40));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(10, 40));
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.back(), std::make_tuple(110.0, 250.0, true));
    EXPECT_EQ(view.Low(), 110);

    dragged.clear();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(170, 40));    // nearer the high marker
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(250, 40));  // beyond the right edge
    ASSERT_FALSE(dragged.empty());
    EXPECT_EQ(dragged.back(), std::make_tuple(110.0, 300.0, true));
}

}  // namespace
}  // namespace korimo::vcl
