// The main window on a screen scaled by 2: the layout's pixels are logical pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QTest>
#include <QWindow>
#include <cmath>

#include "ImageUnit.h"
#include "MainUnit.h"
#include "inspect/inspect_image.h"
#include "vcl/application.h"
#include "windows_fixture.h"

namespace korimo {
namespace {

using ScaledWindowTest = testing::WindowsTest;

TEST_F(ScaledWindowTest, WindowIsTwiceItsLayoutAndEachPreviewPixelIsATwoByTwoBlock) {
    ASSERT_EQ(HauptForm->devicePixelRatio(), 2.0);
    EXPECT_EQ(HauptForm->size(), QSize(638, 479));
    ASSERT_NE(HauptForm->windowHandle(), nullptr);
    EXPECT_EQ(HauptForm->windowHandle()->size() * HauptForm->windowHandle()->devicePixelRatio(),
              QSize(1276, 958));
    EXPECT_EQ(HauptForm->grab().size(), QSize(1276, 958));

    ClickFile(testing::kOESFile);
    ASSERT_TRUE(HauptForm->Bild->isVisible());
    const QImage picture = HauptForm->Bild->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage shown = HauptForm->Bild->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(722, 578));
    int blocksThatDiffer = 0;
    int edges = 0;  // neighbours of another colour, where smoothing or a shift would show
    for (int y = 0; y < 289; ++y) {
        for (int x = 0; x < 361; ++x) {
            edges += x > 0 && picture.pixel(x - 1, y) != picture.pixel(x, y) ? 1 : 0;
            const QRgb expected = picture.pixel(x, y);
            const bool same = shown.pixel(2 * x, 2 * y) == expected &&
                              shown.pixel(2 * x + 1, 2 * y) == expected &&
                              shown.pixel(2 * x, 2 * y + 1) == expected &&
                              shown.pixel(2 * x + 1, 2 * y + 1) == expected;
            blocksThatDiffer += same ? 0 : 1;
        }
    }
    EXPECT_GT(edges, 10000);
    EXPECT_EQ(blocksThatDiffer, 0);
}

// The image window draws at device pixels: at zoom 1 each image pixel is one pixel of the screen,
// at zoom 2 a block of 2 x 2, never smoothed.
TEST_F(ScaledWindowTest, TheImageWindowDrawsAtDevicePixels) {
    vcl::Application.CreateForm(ImageForm);
    ClickFile(testing::kOESFile);
    ImageForm->OpenFile(PathOf(testing::kOESFile));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ImageForm));
    vcl::TPictureView& picture = *ImageForm->Picture;
    ASSERT_EQ(picture.DeviceRatio(), 2.0);
    EXPECT_EQ(picture.Request().width, 2 * picture.viewport()->width());
    inspect::TInspectImage image;
    ASSERT_TRUE(inspect::OpenInspectImage(PathOf(testing::kOESFile), image));
    const auto palette = inspect::MakePalette(inspect::TPaletteKind::Tinted);
    const auto colour = [&](int x, int y) {
        const auto& c = palette[inspect::GreyIndex(ImageForm->Stretch(), image.raw.Value(x, y))];
        return qRgb(c[0], c[1], c[2]);
    };
    for (const double zoom : {1.0, 2.0}) {
        picture.SetView(zoom, {100.5, 80.5});
        const QImage shown = picture.Shown();
        ASSERT_EQ(shown.size(), picture.viewport()->size() * 2);
        // The top left corner of pixel (100, 80), at a whole device pixel.
        const QPoint edge = (picture.ViewportPoint({99.5, 79.5}) * 2).toPoint();
        int differ = 0;
        for (int i = 0; i < 40; ++i)
            for (int j = 0; j < 40; ++j) {
                const int x = 100 + static_cast<int>(std::floor(i / zoom));
                const int y = 80 + static_cast<int>(std::floor(j / zoom));
                differ += shown.pixel(edge.x() + i, edge.y() + j) == colour(x, y) ? 0 : 1;
            }
        EXPECT_EQ(differ, 0) << zoom;
    }
}

}  // namespace
}  // namespace korimo
