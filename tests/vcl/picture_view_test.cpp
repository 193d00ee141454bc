// The zoomable picture: fitting, zoom about the mouse, panning by drag and scroll bars, the owner's
// drawing at device pixels with its colour table, and the mouse's gestures in image coordinates.
#include "vcl/picture_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <vector>

#include "qt_test_environment.h"

namespace korimo::vcl {
namespace {

constexpr double kTight = 1e-9;

class PictureViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_.resize(200, 100);
        view_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_.OnRender = [this](const TPictureRequest& request, std::vector<std::uint8_t>& out) {
            requests_.push_back(request);
            EXPECT_EQ(out.size(), static_cast<std::size_t>(request.width * request.height));
            // Index of each device pixel: the image column under its centre, 1-based, mod 256.
            for (int j = 0; j < request.height; ++j)
                for (int i = 0; i < request.width; ++i)
                    out[static_cast<std::size_t>(j * request.width + i)] =
                        static_cast<std::uint8_t>(
                            static_cast<int>(
                                std::floor(request.originX + (i + 0.5) / request.zoom + 0.5)) &
                            0xFF);
            // The image's device pixels: the picture's rows at zoom 0.5 leave a band above and
            // below.
            const QPointF top = view_.ViewportPoint({0.5, 0.5});
            const QPointF bottom = view_.ViewportPoint({400.5, 100.5});
            return QRect(QPoint(std::max(0, int(top.x())), std::max(0, int(top.y()))),
                         QPoint(std::min(request.width, int(bottom.x())) - 1,
                                std::min(request.height, int(bottom.y())) - 1));
        };
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
        view_.SetPictureSize(400, 100);
    }

    // Sends a mouse event to the viewport at a position (logical pixels).
    void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = {}) {
        QMouseEvent event(type, at, view_.viewport()->mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(view_.viewport(), &event);
    }

    void Wheel(QPointF at, int delta) {
        QWheelEvent event(at, view_.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view_.viewport(), &event);
    }

    TPictureView view_{nullptr};
    std::vector<TPictureRequest> requests_;
};

TEST_F(PictureViewTest, FitsTheWholeImageCentred) {
    EXPECT_TRUE(view_.Fitted());
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.5);  // 400 x 100 into 200 x 100
    EXPECT_EQ(view_.Centre(), QPointF(200.5, 50.5));
    const TPictureRequest r = view_.Request();
    EXPECT_DOUBLE_EQ(r.originX, 0.5);
    EXPECT_DOUBLE_EQ(r.originY, 0.5 + 50 - 100);  // 50 image rows centred in 200 device rows
    // Above and below the image the view's background, the image in its colours.
    const QImage shown = view_.Shown();
    EXPECT_EQ(shown.pixel(5, 10), qRgb(48, 48, 48));
    EXPECT_EQ(shown.pixel(5, 50), qRgb(12, 12, 12));  // device column 5.5 is image x 11.5
    EXPECT_EQ(shown.pixel(5, 90), qRgb(48, 48, 48));
    // A resize while fitted fits again.
    view_.resize(100, 100);
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.25);
    view_.SetZoom(2);
    EXPECT_FALSE(view_.Fitted());
    view_.resize(300, 100);
    EXPECT_DOUBLE_EQ(view_.Zoom(), 2);
}

// The wheel zooms about the mouse: the image point under it stays under it, zooming in and out,
// near the edges and in the middle, down to the smallest and up to the largest zoom.
TEST_F(PictureViewTest, TheWheelKeepsThePointUnderTheMouse) {
    const QPointF places[] = {{3, 4}, {190, 95}, {100, 50}, {37.5, 61.25}};
    for (const QPointF at : places) {
        view_.SetZoom(1);
        for (const int delta : {120, 120, 240, -120, 480, -240}) {
            const QPointF before = view_.ImagePoint(at);
            const double zoom = view_.Zoom();
            Wheel(at, delta);
            EXPECT_NEAR(view_.Zoom(), zoom * std::exp2(delta / 480.0), kTight);
            const QPointF after = view_.ImagePoint(at);
            EXPECT_NEAR(after.x(), before.x(), kTight) << at.x() << " " << delta;
            EXPECT_NEAR(after.y(), before.y(), kTight) << at.y() << " " << delta;
        }
    }
    for (int i = 0; i < 40; ++i) Wheel({10, 10}, 480);
    EXPECT_DOUBLE_EQ(view_.Zoom(), kPictureMaxZoom);
    for (int i = 0; i < 60; ++i) Wheel({10, 10}, -480);
    EXPECT_DOUBLE_EQ(view_.Zoom(), kPictureMinZoom);
}

TEST_F(PictureViewTest, ZoomStepsArePowersOfTwo) {
    view_.SetZoom(0.3);
    view_.ZoomIn();
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.5);
    view_.ZoomIn();
    EXPECT_DOUBLE_EQ(view_.Zoom(), 1);
    view_.ZoomOut();
    view_.ZoomOut();
    view_.ZoomOut();
    EXPECT_DOUBLE_EQ(view_.Zoom(), 0.125);
}

// A drag pans: the image point under the mouse follows it; the scroll bars show where the view
// stands and move it.
TEST_F(PictureViewTest, ADragAndTheScrollBarsPan) {
    view_.SetZoom(2);
    const QPointF start(150, 50);
    const QPointF grabbed = view_.ImagePoint(start);
    Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {120, 40}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseMove, {90, 30}, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, {90, 30}, Qt::LeftButton, Qt::NoButton);
    EXPECT_NEAR(view_.ImagePoint({90, 30}).x(), grabbed.x(), kTight);
    EXPECT_NEAR(view_.ImagePoint({90, 30}).y(), grabbed.y(), kTight);
    EXPECT_FALSE(view_.Fitted());

    QScrollBar& across = *view_.horizontalScrollBar();
    EXPECT_EQ(across.maximum(), 800);  // 400 pixels at zoom 2
    EXPECT_EQ(across.value(), std::lround((view_.Centre().x() - 0.5) * 2));
    across.setValue(100);
    EXPECT_DOUBLE_EQ(view_.Centre().x(), 50.5);
    // The centre stays on the image.
    view_.Pan(10000, 0);
    EXPECT_DOUBLE_EQ(view_.Centre().x(), 0.5);
    EXPECT_EQ(across.value(), 0);
}

// The owner draws exactly the device pixels of the view, and the view shows its indices in the
// colours of the table; the picture is drawn again only when the view or its content changed.
TEST_F(PictureViewTest, ShowsTheOwnersIndicesInTheColourTable) {
    QList<QRgb> colours;
    for (int i = 0; i < 256; ++i) colours.append(qRgb(i, 255 - i, 7));
    view_.SetColourTable(colours);
    view_.SetZoom(4);
    requests_.clear();
    QImage shown = view_.Shown();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_.back().width, 200);
    EXPECT_EQ(requests_.back().height, 100);
    ASSERT_EQ(shown.size(), QSize(200, 100));
    for (const int x : {0, 1, 2, 3, 4, 99, 199}) {
        const QPointF image = view_.ImagePoint({x + 0.5, 50.5});
        const int column = static_cast<int>(std::floor(image.x() + 0.5)) & 0xFF;
        EXPECT_EQ(shown.pixel(x, 50), colours[column]) << x;
    }
    view_.Shown();
    EXPECT_EQ(requests_.size(), 1u) << "nothing changed, nothing drawn";
    view_.SetMarks({{TPictureMark::TShape::Circle, QRectF(190, 40, 20, 20), Qt::green}});
    view_.Shown();
    EXPECT_EQ(requests_.size(), 1u) << "a mark is drawn over the picture";
    view_.Redraw();
    view_.Shown();
    EXPECT_EQ(requests_.size(), 2u);

    view_.SetMessage(QStringLiteral("Kein Bild"));
    shown = view_.Shown();
    EXPECT_NE(shown.pixel(5, 5), colours[0]);
    EXPECT_EQ(requests_.size(), 2u) << "a message instead of the picture";
}

// Ctrl and a click give a point, Shift and a drag a rectangle, a move the point under the mouse:
// all in image coordinates.
TEST_F(PictureViewTest, GesturesComeInImageCoordinates) {
    view_.SetView(2, {100.5, 50.5});
    std::vector<QPointF> clicks;
    std::vector<std::pair<QRectF, bool>> rectangles;
    std::vector<QPointF> moves;
    view_.OnPointClicked = [&](QPointF p) { clicks.push_back(p); };
    view_.OnRectangleDragged = [&](QPointF a, QPointF b, bool finished) {
        rectangles.push_back({QRectF(a, b), finished});
    };
    view_.OnPointerMoved = [&](QPointF p) { moves.push_back(p); };
    // The view's centre (100, 50) is image point (100.5, 50.5); a device pixel is half a pixel.
    Mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, {101, 50}, Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], QPointF(101, 50.5));

    Mouse(QEvent::MouseButtonPress, {100, 50}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseMove, {120, 60}, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(QEvent::MouseButtonRelease, {140, 70}, Qt::LeftButton, Qt::NoButton, Qt::ShiftModifier);
    ASSERT_EQ(rectangles.size(), 2u);
    EXPECT_EQ(rectangles[0].first, QRectF(QPointF(100.5, 50.5), QPointF(110.5, 55.5)));
    EXPECT_FALSE(rectangles[0].second);
    EXPECT_EQ(rectangles[1].first, QRectF(QPointF(100.5, 50.5), QPointF(120.5, 60.5)));
    EXPECT_TRUE(rectangles[1].second);
    EXPECT_EQ(view_.Centre(), QPointF(100.5, 50.5)) << "no pan";
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), QPointF(110.5, 55.5));
}

}  // namespace
}  // namespace korimo::vcl
