// The bitmap object and the image control.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

#include "bitmap_bytes.h"
#include "korimolib/bitmap_reader.h"
#include "rtl/memory_stream.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

namespace {

using korimo::testing::Put32;

// An 8-bit palette BMP file image; index(x, y) gives the palette index of the pixel at x, y
// counted from the top-left corner; palette entry i is colour(i).
std::vector<std::uint8_t> PaletteBmp(int width, int height, int (*index)(int, int),
                                     QRgb (*colour)(int)) {
    return korimo::testing::PaletteBmp(width, height, index, [colour](int i) {
        const QRgb rgb = colour(i);
        return korimo::testing::TRgbTriple{static_cast<std::uint8_t>(qRed(rgb)),
                                           static_cast<std::uint8_t>(qGreen(rgb)),
                                           static_cast<std::uint8_t>(qBlue(rgb))};
    });
}

int Diagonal(int x, int y) {
    return (x + 7 * y) % 256;
}

QRgb Rainbow(int i) {
    return qRgb(i, 255 - i, (i * 37) % 256);
}

korimo::rtl::TMemoryStream StreamOf(const std::vector<std::uint8_t>& prefix,
                                    const std::vector<std::uint8_t>& bytes) {
    korimo::rtl::TMemoryStream stream;
    stream.Write(prefix.data(), prefix.size());
    stream.Write(bytes.data(), bytes.size());
    stream.SetPosition(static_cast<std::int64_t>(prefix.size()));
    return stream;
}

TEST(BitmapTest, LoadsThePaletteBitmapThatStartsAtTheStreamPosition) {
    const std::vector<std::uint8_t> prefix{1, 2, 3};
    korimo::rtl::TMemoryStream stream = StreamOf(prefix, PaletteBmp(6, 3, Diagonal, Rainbow));

    korimo::vcl::TBitmap bitmap;
    bitmap.LoadFromStream(stream);

    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(bitmap.Width(), 6);
    ASSERT_EQ(bitmap.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(bitmap.Image().pixel(x, y), Rainbow(Diagonal(x, y))) << x << "," << y;
        }
    }
}

TEST(BitmapTest, BitmapOfWidthZeroIsTheEmptyPicture) {
    korimo::rtl::TMemoryStream stream = StreamOf({}, PaletteBmp(0, 2, Diagonal, Rainbow));
    korimo::vcl::TBitmap bitmap;
    EXPECT_NO_THROW(bitmap.LoadFromStream(stream));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
}

// The bitmap of Qt's image reader refuses by default: 6000 x 6000 pixels come to more than its
// allocation limit of 128 MiB when counted at 4 bytes a pixel.
TEST(BitmapTest, LoadsABitmapBeyondQtsAllocationLimit) {
    constexpr int kSide = 6000;
    korimo::rtl::TMemoryStream stream = StreamOf({}, PaletteBmp(kSide, kSide, Diagonal, Rainbow));
    korimo::vcl::TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    ASSERT_EQ(bitmap.Width(), kSide);
    ASSERT_EQ(bitmap.Height(), kSide);
    for (int y = 0; y < kSide; y += 599) {
        for (int x = 0; x < kSide; x += 601) {
            EXPECT_EQ(bitmap.Image().pixel(x, y), Rainbow(Diagonal(x, y))) << x << "," << y;
        }
    }
    EXPECT_EQ(bitmap.Image().pixel(kSide - 1, kSide - 1), Rainbow(Diagonal(kSide - 1, kSide - 1)));
}

TEST(BitmapTest, PaletteWithFewerEntriesLeavesTheOthersBlack) {
    std::vector<std::uint8_t> bytes = PaletteBmp(4, 2, Diagonal, Rainbow);
    Put32(bytes, 46, 8);  // eight colours used; the lines stay where the offset says
    korimo::rtl::TMemoryStream stream = StreamOf({}, bytes);
    korimo::vcl::TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    EXPECT_EQ(bitmap.Image().pixel(3, 0), Rainbow(3));
    EXPECT_EQ(bitmap.Image().pixel(0, 1), Rainbow(7));
    EXPECT_EQ(bitmap.Image().pixel(1, 1), qRgb(0, 0, 0));  // index 8
}

// The reader's refusals (korimolib's bitmap reader test has each of them) reach the caller.
TEST(BitmapTest, BytesThatAreNoBitmapRaiseTheInvalidGraphicError) {
    std::vector<std::uint8_t> bytes = PaletteBmp(4, 4, Diagonal, Rainbow);
    Put32(bytes, 30, 1);  // run-length compressed
    korimo::rtl::TMemoryStream stream = StreamOf({}, bytes);
    korimo::vcl::TBitmap bitmap;
    try {
        bitmap.LoadFromStream(stream);
        ADD_FAILURE() << "no error raised";
    } catch (const korimo::EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Bitmap ist ung\xFCltig");
    }
}

TEST(ImageTest, DrawsItsOwnCopyUnscaledFromTheTopLeftCornerAndCutsOffTheRest) {
    korimo::vcl::TForm form;
    form.SetClientSize(40, 40);
    form.SetColor(korimo::vcl::clTeal);
    auto* image = new korimo::vcl::TImage(&form);
    korimo::vcl::SetBounds(*image, 10, 5, 6, 8);
    {
        korimo::rtl::TMemoryStream stream = StreamOf({}, PaletteBmp(9, 4, Diagonal, Rainbow));
        korimo::vcl::TBitmap bitmap;
        bitmap.LoadFromStream(stream);
        image->SetPicture(bitmap);
    }  // the bitmap is gone; the image keeps its copy
    form.show();

    const QImage screen = form.grab().toImage();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 6; ++x) {
            const QRgb expected = y < 4 ? Rainbow(Diagonal(x, y)) : qRgb(0x00, 0x80, 0x80);
            EXPECT_EQ(screen.pixel(10 + x, 5 + y), expected) << x << "," << y;
        }
    }
    // Columns 6 to 8 of the picture lie beyond the control and are not drawn.
    EXPECT_EQ(screen.pixel(16, 5), qRgb(0x00, 0x80, 0x80));
}

}  // namespace
