// The main window on a screen scaled by 2: the layout's pixels are logical pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWindow>

#include "MainUnit.h"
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

}  // namespace
}  // namespace korimo
