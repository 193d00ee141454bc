// The look of the keyboard focus and of the scroll bars' troughs on the teal window.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <string>

#include "oes_fixture.h"
#include "qt_test_environment.h"
#include "vcl/file_controls.h"
#include "vcl/forms.h"

namespace {

// A teal form with a list of 100 one-byte files. Rows for all of them cannot fit into 289 pixels,
// so the list shows the vertical scroll bar that one of the tests grabs.
class PlainStyleTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 100; ++i) {
            korimo::testing::WriteFile(dir_.File("f" + std::to_string(100 + i)), std::string("x"));
        }
        form_.SetClientSize(200, 300);
        form_.SetColor(korimo::vcl::clTeal);
        korimo::vcl::SetBounds(*files_, 10, 10, 121, 289);
        files_->SetDirectory(dir_.Path().native());
        form_.show();
        form_.activateWindow();
        // Keyboard focus reaches a widget only in the active window, so the focus test would find
        // no frame if this were skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    }

    // Declared first and so destroyed last: the directory outlives the form and the list that
    // shows it.
    korimo::testing::TTempDir dir_;
    korimo::vcl::TForm form_;
    korimo::vcl::TFileListBox* files_ = new korimo::vcl::TFileListBox(&form_);
};

// The Windows style draws the frame in the inverse of the window's colour: pink on teal.
TEST_F(PlainStyleTest, FocusFrameIsDottedInTheTextColour) {
    // Focus by Tab marks the window as used by keyboard; after a mouse click styles may leave the
    // frame out.
    files_->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(files_->currentRow(), 0);
    const QRect row = files_->visualItemRect(files_->item(0));
    // RGB32 makes each pixel opaque, as the palette's rgb() values are, so that the two compare as
    // plain numbers.
    const QImage shown = files_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb text = files_->palette().color(QPalette::Text).rgb();
    const QRgb base = files_->palette().color(QPalette::Base).rgb();

    int textPixels = 0;
    // Walks along the row's top edge, where the upper line of the frame runs.
    for (int x = row.left(); x <= row.right(); ++x) {
        const QRgb pixel = shown.pixel(x, row.top());
        EXPECT_TRUE(pixel == text || pixel == base) << x << ": " << std::hex << pixel;
        textPixels += pixel == text ? 1 : 0;
    }
    // A width of 101 gives 101 / 2 = 50, so 49 to 51 dots pass, whichever colour the line starts
    // with.
    EXPECT_GE(textPixels, row.width() / 2 - 1);  // every other pixel
    EXPECT_LE(textPixels, row.width() / 2 + 1);
}

// The Windows style checks the trough in white and the window's colour: teal and white.
TEST_F(PlainStyleTest, ScrollBarTroughIsOneGrey) {
    QScrollBar* bar = files_->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    QStyleOptionSlider option;
    // initFrom takes over only what all widgets share; range, position and steps must follow by
    // hand, or the style would place the slider, and with it the trough, elsewhere.
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect trough = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarAddPage, bar);
    ASSERT_GT(trough.height(), 20);
    const QImage shown = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);

    const QColor grey = shown.pixelColor(trough.center());
    // Equal parts of red, green and blue make a grey; the limit below 255 rules out plain white.
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_LT(grey.red(), 255);
    for (int y = trough.top(); y <= trough.bottom(); ++y) {
        for (int x = trough.left(); x <= trough.right(); ++x) {
            ASSERT_EQ(shown.pixelColor(x, y), grey) << x << "," << y;
        }
    }
}

}  // namespace
