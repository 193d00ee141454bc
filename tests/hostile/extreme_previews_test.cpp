// Previews at the ends of the 16-bit ranges.
#include <gtest/gtest.h>

#include <vector>

#include "korimodef/korimodef.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/memory_stream.h"

namespace {

TEST(ExtremePreviews, AnImageOf32767ColumnsIsPaintedToItsEnd) {
    // FY = 32767 / 1 * 0.75; at zoom 0.001 the last cell is columns 32..32, lines 24..48.
    std::vector<std::int16_t> values(32767);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int16_t>(i % 256);
    rtl::TMemoryStream samples;
    samples.Write(values.data(), 2 * values.size());
    korimo::TGreyTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int16_t>(i % 256);
    rtl::TMemoryStream bitmap;
    korimo::WritePreviewBitmap(samples, korimo::GreyPalette, 1, 32767, 0.001f, table, bitmap);
    ASSERT_EQ(bitmap.Size(), 1078 + 32 * 48);
    // Screen column 32 shows the last column that reaches it: trunc(c * 0.001f) = 32 up to
    // c = 32767.
    EXPECT_EQ(bitmap.Data()[1078 + 31], 32766 % 256);
}

}  // namespace
