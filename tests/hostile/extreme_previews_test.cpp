// Previews at the ends of the 16-bit ranges: the widest image, and cells whose far bound, the
// near bound plus the cell width, leaves the 32-bit range before it is held as 16 bits.
#include <gtest/gtest.h>

#include <vector>

#include "korimodef/korimodef.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/errors.h"
#include "rtl/memory_stream.h"

namespace {

TEST(ExtremePreviews, AnImageOf32767ColumnsIsPaintedToItsEnd) {
    // FY = 32767 / 1 * 0.75; at zoom 0.001 the last cell is columns 32..32, lines 24..48.
    std::vector<std::int16_t> values(32767);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(i % 256);
    korimo::rtl::TMemoryStream samples;
    samples.Write(values.data(), 2 * values.size());
    korimo::TGreyTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int16_t>(i % 256);
    korimo::rtl::TMemoryStream bitmap;
    korimo::WritePreviewBitmap(samples, korimo::GreyPalette, 1, 32767, 0.001f, table, bitmap);
    ASSERT_EQ(bitmap.Size(), 1078 + 32 * 48);
    // Screen column 32 shows the last column that reaches it: trunc(c * 0.001f) = 32 up to
    // c = 32767.
    EXPECT_EQ(bitmap.Data()[1078 + 31], 32766 % 256);
}

}  // namespace

namespace {

TEST(ExtremePreviews, CellBoundsBeyondThe32BitRangeKeepTheirLow16Bits) {
    // Zoom 2^31 - 128 and pixel -1: the near bound is -(2^31 - 128), held as 128; the far bound
    // is 2^31 - 128 + 128, whose low 16 bits are 0, lifted to 1.
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    korimo::PixelCell(-1, -1, -1, -1, 2147483520.0f, x0, y0, x1, y1);
    EXPECT_EQ(x0, 128);
    EXPECT_EQ(y0, 128);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, 1);
}

// Cells whose bounds wrap far beyond an empty bitmap in a short stream: nothing is visited.
TEST(ExtremePreviews, CellsWrappedFarBeyondAnEmptyBitmapCostNothing) {
    // Zoom -262.144: the cell bounds wrap as 16 bits; the last cell gives W = 1 (S = 0) and
    // H = 26084, so every position lies beyond the bitmap's width.
    std::vector<std::int16_t> values(32662, 100);  // the row is 105 samples short
    korimo::rtl::TMemoryStream samples;
    samples.Write(values.data(), 2 * values.size());
    korimo::TGreyTable table{};
    korimo::rtl::TMemoryStream bitmap;
    EXPECT_THROW(korimo::WritePreviewBitmap(samples, korimo::GreyPalette, 1, 32767,
                                            -262.1440124511719f, table, bitmap),
                 korimo::rtl::EStreamReadError);
    EXPECT_EQ(bitmap.Size(), 1078);
}

}  // namespace
