// The bitmap object and the image control.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtl/memory_stream.h"
#include "vcl/controls.h"
#include "vcl/forms.h"
#include "vcl/graphics.h"

namespace {

void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// An 8-bit palette BMP file image; index(x, y) gives the palette index of the pixel at x, y
// counted from the top-left corner; palette entry i is colour(i).
std::vector<std::uint8_t> PaletteBmp(int width, int height, int (*index)(int, int),
                                     QRgb (*colour)(int)) {
    const int stride = (width + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(1078 + static_cast<std::size_t>(stride * height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::int32_t>(bytes.size()));
    Put32(bytes, 10, 1078);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, width);
    Put32(bytes, 22, height);
    Put16(bytes, 26, 1);
    Put16(bytes, 28, 8);
    for (int i = 0; i < 256; ++i) {
        const QRgb rgb = colour(i);
        bytes[54 + 4 * i] = static_cast<std::uint8_t>(qBlue(rgb));
        bytes[55 + 4 * i] = static_cast<std::uint8_t>(qGreen(rgb));
        bytes[56 + 4 * i] = static_cast<std::uint8_t>(qRed(rgb));
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bytes[1078 + static_cast<std::size_t>((height - 1 - y) * stride + x)] =
                static_cast<std::uint8_t>(index(x, y));
        }
    }
    return bytes;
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

TEST(BitmapTest, BytesThatAreNoBitmapRaiseTheInvalidGraphicError) {
    const std::vector<std::uint8_t> whole = PaletteBmp(4, 4, Diagonal, Rainbow);
    const auto changed = [&whole](std::size_t offset, std::int32_t value, bool twoBytes = false) {
        std::vector<std::uint8_t> bytes = whole;
        if (twoBytes) {
            Put16(bytes, offset, static_cast<std::uint16_t>(value));
        } else {
            Put32(bytes, offset, value);
        }
        return bytes;
    };
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {
        {"empty stream", {}},
        {"text", {'K', 'o', 'r', 'i', 'm', 'o', ' ', 'i', 's', 't', ' ', 'k', 'e', 'i', 'n',
                  ' ', 'B', 'i', 'l', 'd', ' ', '!', '!', '!', '!', '!', '!', '!', '!', '!'}},
        {"bitmap header without its information header",
         std::vector<std::uint8_t>(whole.begin(), whole.begin() + 30)},
        {"wrong signature", changed(0, 0x4D42 + 1, true)},
        {"information header of an old 12-byte kind", changed(14, 12)},
        {"information header beyond the stream", changed(14, 5000)},
        {"negative width", changed(18, -4)},
        {"negative height (lines top-down)", changed(22, -4)},
        {"two planes", changed(26, 2, true)},
        {"24 bits a pixel", changed(28, 24, true)},
        {"4 bits a pixel", changed(28, 4, true)},
        {"run-length compressed", changed(30, 1)},
        {"more than 256 colours", changed(46, 257)},
        {"pixels starting inside the palette", changed(10, 1000)},
        {"pixel offset beyond the stream", changed(10, 100000)},
        {"lines cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 1)},
        {"size beyond the lines", changed(18, 1 << 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        korimo::rtl::TMemoryStream stream = StreamOf({}, c.Bytes);
        korimo::vcl::TBitmap bitmap;
        try {
            bitmap.LoadFromStream(stream);
            ADD_FAILURE() << "no error raised";
        } catch (const korimo::vcl::EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), "Bitmap ist ung\xFCltig");
        }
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
