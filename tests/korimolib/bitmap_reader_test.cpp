// The one reader of the preview bitmap: what it reads, and what it refuses.
#include "korimolib/bitmap_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "bitmap_bytes.h"
#include "korimodef/korimodef.h"
#include "korimolib/grey_table.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/memory_stream.h"

namespace {

using korimo::ReadPaletteBitmap;
using korimo::TIndexedImage;
using korimo::testing::PaletteBmp;
using korimo::testing::Put16;
using korimo::testing::Put32;
using korimo::testing::TRgbTriple;

// In a 6 x 3 picture no two pixels share a value: the lines hold 0..5, 7..12 and 14..19, so lines
// read upside down or starting at a padding byte show up. The modulo keeps the index within one
// byte.
int Diagonal(int x, int y) {
    return (x + 7 * y) % 256;
}

// Red rises while green falls and blue moves in steps of 37, so a wrong component order shows:
// entry 1 is 1, 254, 37.
TRgbTriple Rainbow(int i) {
    return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>((i * 37) % 256)};
}

korimo::TRgb RgbOf(const TRgbTriple& rgb) {
    return {rgb[0], rgb[1], rgb[2]};
}

TIndexedImage Read(const std::vector<std::uint8_t>& bytes) {
    return ReadPaletteBitmap(bytes.data(), bytes.size());
}

// 6 pixels wide: each line is padded to 8 bytes, which the image skips.
TEST(BitmapReader, ReadsTheLinesTopFirstAndThePalette) {
    const std::vector<std::uint8_t> bytes = PaletteBmp(6, 3, Diagonal, Rainbow);
    const TIndexedImage image = Read(bytes);
    ASSERT_EQ(image.Width, 6);
    ASSERT_EQ(image.Height, 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image.Line(y)[x], Diagonal(x, y)) << x << "," << y;
    }
    for (int i = 0; i < 256; ++i) EXPECT_EQ(image.Colours[i], RgbOf(Rainbow(i))) << i;
}

TEST(BitmapReader, ReadsThePreviewBitmapAsWritten) {
    // Samples 0..11 over 4 x 3 pixels, the grey table spreading them over the grey indices.
    korimo::rtl::TMemoryStream samples;
    for (std::int16_t v = 0; v < 12; ++v) samples.Write(&v, sizeof v);
    // Writing leaves the position behind the last sample, so go back before the samples are read.
    samples.SetPosition(0);
    korimo::TGreyTable table{};
    korimo::BuildGreyTable(table, 0, 11, 0, 255);
    korimo::rtl::TMemoryStream bitmap;
    korimo::WritePreviewBitmap(samples, korimo::GreyPalette, 3, 4, 1.0f, table, bitmap);

    const TIndexedImage image =
        ReadPaletteBitmap(bitmap.Data(), static_cast<std::uint64_t>(bitmap.Size()));
    ASSERT_EQ(image.Width, 4);
    ASSERT_EQ(image.Height, 3 * 4 / 3);  // 4:3 for an image wider than high
    // The first line of samples is the top line of the picture.
    EXPECT_EQ(image.Line(0)[0], table[0] & 0xFF);
    EXPECT_EQ(image.Line(image.Height - 1)[3], table[11] & 0xFF);
    for (std::size_t i = 0; i < image.Colours.size(); ++i) {
        // Palette components end at 63; BitmapComponent turns each into the value expected in the
        // bitmap's own palette.
        const auto& [red, green, blue] = korimo::GreyPalette[i];
        EXPECT_EQ(image.Colours[i],
                  (korimo::TRgb{korimo::BitmapComponent(red), korimo::BitmapComponent(green),
                                korimo::BitmapComponent(blue)}))
            << i;
    }
}

TEST(BitmapReader, APaletteWithFewerEntriesLeavesTheOthersBlack) {
    std::vector<std::uint8_t> bytes = PaletteBmp(4, 2, Diagonal, Rainbow);
    // Entries 0..7 count now, although the bytes of the other 248 are still in the file. Pixel (1,
    // 1) has index 1 + 7 = 8, just beyond them, and is still returned unchanged.
    Put32(bytes, 46, 8);  // eight colours used; the lines stay where the offset says
    const TIndexedImage image = Read(bytes);
    EXPECT_EQ(image.Colours[7], RgbOf(Rainbow(7)));
    EXPECT_EQ(image.Colours[8], korimo::TRgb{});
    EXPECT_EQ(image.Line(1)[1], 8);
}

// Without columns there are no pixels to read, yet the height from the header is kept and no error
// is raised.
TEST(BitmapReader, ABitmapOfWidthZeroIsAnImageWithoutPixels) {
    const TIndexedImage image = Read(PaletteBmp(0, 2, Diagonal, Rainbow));
    EXPECT_EQ(image.Width, 0);
    EXPECT_EQ(image.Height, 2);
}

TEST(BitmapReader, BytesThatAreNoBitmapRaiseTheInvalidGraphicError) {
    const std::vector<std::uint8_t> whole = PaletteBmp(4, 4, Diagonal, Rainbow);
    // Changes a single field of a good bitmap, so that only this field can cause the refusal.
    // Planes and bits a pixel are neighbouring two-byte fields: four bytes written at 26 would
    // also overwrite the bits at 28.
    const auto changed = [&whole](std::size_t offset, std::int32_t value, bool twoBytes = false) {
        std::vector<std::uint8_t> bytes = whole;
        if (twoBytes) {
            Put16(bytes, offset, static_cast<std::uint16_t>(value));
        } else {
            Put32(bytes, offset, value);
        }
        return bytes;
    };
    // Headers and palette take 14 + 40 + 1024 = 1078 bytes, so a pixel offset of 1000 points into
    // the palette. Lines of 4 pixels need no padding, so dropping the last byte removes a real
    // pixel.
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
        try {
            Read(c.Bytes);
            // Reached only if Read returns. An exception of another type is not caught here and
            // fails the test too.
            ADD_FAILURE() << "no error raised";
        } catch (const korimo::EInvalidGraphic& e) {
            // \xFC is the single Latin-1 byte for the u umlaut; the message is compared byte for
            // byte, so a UTF-8 text would not match.
            EXPECT_EQ(e.Message(), "Bitmap ist ung\xFCltig");
        }
    }
}

}  // namespace
