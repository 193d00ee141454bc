// The zoomable picture on a screen of a fractional scale: every device pixel of the view shows
// either the owner's picture, in its place, or the background (none left unpainted, no seam
// between them), and the marks stand on the image points they mark.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qt_test_environment.h"
#include "vcl/picture_view.h"

namespace korimo::vcl {
namespace {

constexpr double kRatio = 1.5;
const QRgb kBackgroundColour = qRgb(48, 48, 48);

// Index of a device pixel: its column and row mixed, so that a picture shifted by one device
// pixel either way shows other colours.
std::uint8_t IndexAt(int i, int j) {
    return static_cast<std::uint8_t>((i * 7 + j * 13) % 251 + 1);
}

QRgb ColourOf(int index) {
    return qRgb(index, 255 - index, 7);  // never the background, never black
}

class ScaledPictureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i) colours.append(ColourOf(i));
        view_.SetColourTable(colours);
        // The owner draws every device pixel and says which of them show the image: those whose
        // centre lies on it.
        view_.OnRender = [this](const TPictureRequest& request, std::vector<std::uint8_t>& out) {
            last_ = request;
            for (int j = 0; j < request.height; ++j)
                for (int i = 0; i < request.width; ++i)
                    out[static_cast<std::size_t>(j * request.width + i)] = IndexAt(i, j);
            const auto first = [&](double origin, int size) {
                return std::clamp(static_cast<int>(std::ceil((0.5 - origin) * request.zoom - 0.5)),
                                  0, size);
            };
            const auto behind = [&](double origin, int pixels, int size) {
                return std::clamp(
                    static_cast<int>(std::ceil((pixels + 0.5 - origin) * request.zoom - 0.5)), 0,
                    size);
            };
            shown_ =
                QRect(QPoint(first(request.originX, request.width),
                             first(request.originY, request.height)),
                      QPoint(behind(request.originX, view_.PictureWidth(), request.width) - 1,
                             behind(request.originY, view_.PictureHeight(), request.height) - 1));
            return shown_;
        };
        view_.resize(201, 131);  // 301.5 x 196.5 device pixels
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        ASSERT_EQ(view_.DeviceRatio(), kRatio);
        view_.SetPictureSize(173, 59);
    }

    TPictureView view_{nullptr};
    TPictureRequest last_;
    QRect shown_;
};

// At zooms and places that put the picture's edges on fractional logical positions (and on
// whole ones), each device pixel of the view is the owner's colour inside the picture and the
// background outside it.
TEST_F(ScaledPictureViewTest, PaintsEveryDevicePixelOnceInItsPlace) {
    struct TCase {
        std::string name;
        double zoom;
        QPointF centre;
        bool edgeInView;  // some of the background shows
    };
    const TCase cases[] = {
        {"fitted", 0, {}, true},
        {"zoom_0_77_off_centre", 0.77, {61.3, 20.9}, true},
        {"zoom_1_middle", 1, {87.25, 30.1}, true},
        {"zoom_1_5_near_the_top_left_edge", 1.5, {2.2, 3.7}, true},
        {"zoom_2_near_the_bottom_right_edge", 2, {171.6, 58.3}, true},
        {"zoom_4_3_inside", 4.3, {90.4, 29.7}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zoom == 0) {
            view_.Fit();
        } else {
            view_.SetView(c.zoom, c.centre);
        }
        const QImage shown = view_.Shown();
        ASSERT_EQ(shown.devicePixelRatio(), kRatio);
        ASSERT_FALSE(shown_.isEmpty());
        EXPECT_EQ(shown_ != QRect(0, 0, last_.width, last_.height), c.edgeInView);
        // The last device row and column are cut by the logical edge.
        const int width = std::min(shown.width(), static_cast<int>(201 * kRatio));
        const int height = std::min(shown.height(), static_cast<int>(131 * kRatio));
        int wrong = 0;
        for (int j = 0; j < height && wrong < 5; ++j) {
            for (int i = 0; i < width && wrong < 5; ++i) {
                const QRgb want =
                    shown_.contains(i, j) ? ColourOf(IndexAt(i, j)) : kBackgroundColour;
                if (shown.pixel(i, j) != want) {
                    ++wrong;
                    ADD_FAILURE() << "device pixel " << i << "," << j << ": " << std::hex
                                  << shown.pixel(i, j) << " instead of " << want;
                }
            }
        }
    }
}

// A mark's edge lies on the device pixel of the image point it marks: the brightest green of a
// row through a rectangle's left and right edges stands within a device pixel of where they
// belong.
TEST_F(ScaledPictureViewTest, DrawsMarksOnTheirImagePoints) {
    view_.SetColourTable(QList<QRgb>(256, qRgb(0, 0, 0)));
    for (const double zoom : {0.9, 1.0, 2.3}) {
        SCOPED_TRACE(zoom);
        view_.SetView(zoom, {60.2, 30.4});
        const QRectF area(40.5, 20.5, 30, 15);
        view_.SetMarks({{TPictureMark::TShape::Rectangle, area, Qt::green}});
        const QImage shown = view_.Shown();
        const int row = static_cast<int>(view_.ViewportPoint(area.center()).y() * kRatio);
        for (const double edge : {area.left(), area.right()}) {
            const double want = view_.ViewportPoint({edge, area.center().y()}).x() * kRatio;
            int best = -1;
            for (int i = static_cast<int>(want) - 4; i <= static_cast<int>(want) + 4; ++i) {
                if (best < 0 || qGreen(shown.pixel(i, row)) > qGreen(shown.pixel(best, row))) {
                    best = i;
                }
            }
            EXPECT_NEAR(best + 0.5, want, 1.0) << "edge at image x " << edge;
            EXPECT_GT(qGreen(shown.pixel(best, row)), 128);
        }
    }
}

}  // namespace
}  // namespace korimo::vcl
