/*
 * Checks WritePreviewBitmap and PixelCell in two ways: against listed values and against a slow
 * reference painter built on ReferenceCell. SamplesOf or RandomSamples makes the sample stream, a
 * grey table turns samples into palette indices, and the resulting stream is read back through Get
 * and Shown or compared byte for byte by FirstDifference. Shown takes the width and height from
 * the bitmap's own header, so the position tests depend on the header fields being right. The
 * random tests draw from generators with set seeds, so the order of the draws and of the cases
 * decides the data that a later case sees.
 */
#include "korimolib/preview_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "korimodef/korimodef.h"
#include "reference_models.h"
#include "rtl/errors.h"

namespace {

using korimo::GreyPalette;
using korimo::PixelCell;
using korimo::TGreyTable;
using korimo::TPalette;
using korimo::WritePreviewBitmap;
using korimo::testing::ReferenceCell;
using korimo::testing::TReferenceCell;

// 14 bytes of file header, 40 of info header and 256 palette entries of 4 bytes: 14 + 40 + 1024 =
// 1078.
constexpr std::int64_t kPixels = 1078;  // offset of the pixel area

// ---------------------------------------------------------------------------------------------
// The reference painter, written out step by step: every cell computed on its own by the
// reference model, every screen position of every cell written as one positioned byte, rows from
// the last to the first and columns from the first to the last. Positions beyond the bitmap's
// width or height are dropped.

void Put(korimo::rtl::TMemoryStream& out, std::uint32_t value, int bytes) {
    // The low byte goes out first, as the bitmap format wants it: 0x4D42 in two bytes becomes 42
    // 4D, the letters BM. Bits above the requested byte count are dropped.
    for (int i = 0; i < bytes; ++i) {
        const auto b = static_cast<std::uint8_t>(value >> (8 * i));
        out.Write(&b, 1);
    }
}

// Rows come before columns here, as in WritePreviewBitmap, while SamplesOf and the case tables put
// columns first. Both streams are left at a changed position.
void ReferencePreviewBitmap(korimo::rtl::TMemoryStream& samples, const TPalette& palette,
                            std::int16_t rows, std::int16_t columns, float zoom,
                            const TGreyTable& table, korimo::rtl::TMemoryStream& bitmap) {
    // The bitmap is as large as the far corner of the last cell, so this is worked out before the
    // first byte is written.
    const TReferenceCell last = ReferenceCell(columns, rows, columns, rows, zoom);
    const std::int32_t w = last.x1;
    const std::int32_t h = last.y1;
    // Bitmap lines take a multiple of four bytes. Cutting the width down instead of padding makes
    // the line length equal to the width: 102 becomes 100, and 2 becomes 0, which leaves no pixel
    // area.
    const std::int32_t s = w - w % 4;
    bitmap.SetPosition(0);
    Put(bitmap, 0x4D42, 2);
    Put(bitmap, static_cast<std::uint32_t>(s * h + 1078), 4);
    Put(bitmap, 0, 2);
    Put(bitmap, 0, 2);
    Put(bitmap, 1078, 4);
    Put(bitmap, 40, 4);
    Put(bitmap, static_cast<std::uint32_t>(s), 4);
    Put(bitmap, static_cast<std::uint32_t>(h), 4);
    Put(bitmap, 1, 2);
    Put(bitmap, 8, 2);
    // The six remaining info header fields, offsets 30 to 53. Zero stands for no compression and,
    // in the colour count, for the full 256 entries.
    for (int field = 0; field < 6; ++field) Put(bitmap, 0, 4);
    // Palette components run from 0 to 63 and are scaled to bytes by four, so 63 becomes 252. The
    // file stores blue first, the reverse of the order in the palette, and a zero fourth byte.
    for (const auto& [red, green, blue] : palette) {
        Put(bitmap, blue * 4u, 1);
        Put(bitmap, green * 4u, 1);
        Put(bitmap, red * 4u, 1);
        Put(bitmap, 0, 1);
    }
    // The whole pixel area is laid down as index 0 first. Positions that no cell reaches keep that
    // value, and a sample stream that ends early still leaves a bitmap of full size.
    for (std::int64_t i = 0; i < std::int64_t{s} * h; ++i) Put(bitmap, 0, 1);
    // Taken from the position and not from the stream's size, because the stream may have held
    // more bytes than the bitmap needs. Line y starts y * s bytes before this point.
    const std::int64_t e = bitmap.Position();

    // The counters are wider than 16 bits: a 16-bit column counter would wrap at 32767.
    for (int r = rows; r >= 1; --r) {
        // The rows are walked backwards but stored forwards, so each one needs its own seek. Two
        // bytes per sample; the product is formed in 64 bits.
        samples.SetPosition(std::int64_t{r - 1} * columns * 2);
        for (int c = 1; c <= columns; ++c) {
            std::int16_t v;
            // Raises EStreamReadError when fewer than two bytes are left, a half sample included.
            // What was painted up to then stays in the bitmap.
            samples.Read(&v, 2);
            // The sample is the index into the table, so it must not be negative: the cast would
            // turn it into a huge index. Of the entry just the low byte is kept, 0x1234 giving
            // 0x34.
            const auto g = static_cast<std::uint8_t>(table[static_cast<std::size_t>(v)]);
            const TReferenceCell cell = ReferenceCell(
                static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), columns, rows, zoom);
            // Looping only up to the width and the height drops the positions beyond them
            // without changing the order of the writes.
            for (int x = cell.x0; x <= std::min<int>(cell.x1, s); ++x) {
                for (int y = cell.y0; y <= std::min<int>(cell.y1, h); ++y) {
                    // Lines are stored bottom-up and x and y count from 1. With s = 100 and h =
                    // 101, position (1, 101) lies 10100 bytes before the end of the area, which is
                    // offset 1078.
                    bitmap.SetPosition(e - std::int64_t{y} * s + (x - 1));
                    bitmap.Write(&g, 1);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------

std::uint32_t Get(const korimo::rtl::TMemoryStream& stream, std::int64_t offset, int bytes) {
    std::uint32_t value = 0;
    // Reads from the highest byte down, the reverse of Put, and leaves the stream's position
    // alone. The caller must make sure that the bytes exist, which is why tests assert the size
    // first.
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | stream.Data()[offset + i];
    return value;
}

// The byte shown at screen position (x, y), both from 1; the lines are stored bottom-up.
std::uint8_t Shown(const korimo::rtl::TMemoryStream& bitmap, int x, int y) {
    // Uses the header's width and height, so it works for any zoom without recomputing the cells.
    // Positions are not checked against them: x and y must lie within the bitmap.
    const auto s = static_cast<std::int64_t>(Get(bitmap, 18, 4));
    const auto h = static_cast<std::int64_t>(Get(bitmap, 22, 4));
    return bitmap.Data()[kPixels + (h - y) * s + (x - 1)];
}

// Stores the samples row by row, with value called as (column, row), both from 1. The stream is
// returned positioned at its end, so a reader has to seek first. A count of zero or less gives an
// empty stream.
korimo::rtl::TMemoryStream SamplesOf(int columns, int rows,
                                     const std::function<int(int, int)>& value) {
    korimo::rtl::TMemoryStream stream;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const auto v = static_cast<std::int16_t>(value(c, r));
            stream.Write(&v, 2);
        }
    }
    return stream;
}

// A table whose entry v is v itself: the byte shown is the low byte of the sample.
TGreyTable IdentityTable() {
    TGreyTable table;
    for (std::size_t v = 0; v < table.size(); ++v) table[v] = static_cast<std::int16_t>(v);
    return table;
}

const float kZoom11 = 1.1f;  // the single-precision value nearest to 1.1

// ---------------------------------------------------------------------------------------------

TEST(PixelCell, CellsOfTheListedImages) {
    // One pixel of an image, the image's size and zoom, and the bounds expected for it in the
    // order x0, y0, x1, y1. Both ends of a cell are inclusive.
    struct TCellCase {
        const char* name;
        std::int16_t column, row, columns, rows;
        float zoom;
        TReferenceCell cell;
    };
    // The listed bounds follow one pattern: near bound = position times factor, cut to an integer;
    // far bound = near bound plus the cut factor; both lifted to at least 1. For 384x256 at zoom
    // 1.1 the line factor is 384/256 x 0.75 x 1.1 = 1.2375, so row 256 gives 316.8, cut to 316,
    // and 316 + 1 = 317.
    const TCellCase cases[] = {
        {"100x100 first pixel", 1, 1, 100, 100, 1.0f, {1, 1, 2, 2}},
        {"100x100 inner pixel", 57, 33, 100, 100, 1.0f, {57, 33, 58, 34}},
        {"100x100 last pixel", 100, 100, 100, 100, 1.0f, {100, 100, 101, 101}},
        {"512x512 zoom 0.5 first pixel lifted to 1", 1, 1, 512, 512, 0.5f, {1, 1, 1, 1}},
        {"512x512 zoom 0.5 pixel (3, 5)", 3, 5, 512, 512, 0.5f, {1, 2, 1, 2}},
        {"512x512 zoom 0.5 last pixel", 512, 512, 512, 512, 0.5f, {256, 256, 256, 256}},
        {"192x165 first pixel, one line high", 1, 1, 192, 165, 1.0f, {1, 1, 2, 1}},
        {"192x165 row 7 on line 6", 7, 7, 192, 165, 1.0f, {7, 6, 8, 6}},
        {"192x165 row 8 on line 6", 8, 8, 192, 165, 1.0f, {8, 6, 9, 6}},
        {"192x165 last pixel", 192, 165, 192, 165, 1.0f, {192, 144, 193, 144}},
        // FX is held in single precision, just below 192/165.
        {"165x192 last pixel", 165, 192, 165, 192, 1.0f, {191, 192, 192, 193}},
        {"384x256 zoom 1.1 first pixel", 1, 1, 384, 256, kZoom11, {1, 1, 2, 2}},
        {"384x256 zoom 1.1 last pixel", 384, 256, 384, 256, kZoom11, {422, 316, 423, 317}},
        // FY = 10/9 x 0.75 held in single precision lies just below 5/6: 6 x FY is cut to 4.
        {"10x9 row 6", 1, 6, 10, 9, 1.0f, {1, 4, 2, 4}},
        // FX = 8/7 held in single precision lies just above it: 7 x FX is cut to 8.
        {"7x8 column 7", 7, 1, 7, 8, 1.0f, {8, 1, 9, 2}},
        // 3 x FX (FX = 10/3 in single precision) is 9.99999976..., 10 if rounded to single.
        {"3x10 column 3: the product is not rounded", 3, 1, 3, 10, 1.0f, {9, 1, 12, 2}},
        {"1x1", 1, 1, 1, 1, 1.0f, {1, 1, 2, 2}},
        {"0x0", 0, 0, 0, 0, 1.0f, {1, 1, 1, 1}},
        {"zoom 2.7 leaves position 1 uncovered", 1, 1, 10, 10, 2.7f, {2, 2, 4, 4}},
        {"negative zoom", 3, 3, 3, 3, -1.0f, {1, 1, 1, 1}},
        // 2 x 21846 = 43692 is held as -21844: the far bound is 21846 - 21844 = 2, computed
        // before the near bound is lifted to 1.
        {"16-bit bounds wrap", 2, 2, 2, 2, 21846.0f, {1, 1, 2, 2}},
        {"no columns, negative rows", 1, 1, 0, -3, 1.0f, {1, 1, 2, 1}},
        {"no rows, negative columns", 1, 1, -3, 0, 1.0f, {1, 1, 1, 2}},
    };
    for (const TCellCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The listed bounds are all at least 1, so a bound that PixelCell left unset would show up
        // as -7.
        std::int16_t x0 = -7, y0 = -7, x1 = -7, y1 = -7;
        PixelCell(c.column, c.row, c.columns, c.rows, c.zoom, x0, y0, x1, y1);
        EXPECT_EQ(x0, c.cell.x0);
        EXPECT_EQ(y0, c.cell.y0);
        EXPECT_EQ(x1, c.cell.x1);
        EXPECT_EQ(y1, c.cell.y1);
    }
}

// A single zero ends up as the divisor of the larger size, 5/0 in both calls. With both sizes zero
// nothing is divided, and the 0x0 case above gets an ordinary cell.
TEST(PixelCell, ExactlyOneSizeZeroDividesByZero) {
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_THROW(PixelCell(1, 1, 0, 5, 1.0f, x0, y0, x1, y1), korimo::rtl::EZeroDivide);
    EXPECT_THROW(PixelCell(1, 1, 5, 0, 1.0f, x0, y0, x1, y1), korimo::rtl::EZeroDivide);
}

// 3.0e9 lies beyond 2147483647, so the product cannot be converted to 32 bits, in either sign.
// This differs from a product that fits 32 bits but not 16, which wraps without an error, as in
// the zoom 21846 case above.
TEST(PixelCell, BoundOutsideThe32BitRangeIsAFloatingPointError) {
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    EXPECT_THROW(PixelCell(1, 1, 5, 5, 3.0e9f, x0, y0, x1, y1), korimo::rtl::EInvalidOp);
    EXPECT_THROW(PixelCell(1, 1, 5, 5, -3.0e9f, x0, y0, x1, y1), korimo::rtl::EInvalidOp);
}

TEST(WritePreviewBitmap, HeaderFieldsAndSizes) {
    struct TSizeCase {
        const char* name;
        std::int16_t columns, rows;
        float zoom;
        std::uint32_t width, height;
    };
    // The width is the far bound of the last column cut to a multiple of four, and the height is
    // the far bound of the last row, uncut. For 384x256 at zoom 1.1 the last cell ends at (423,
    // 317), which gives 420 x 317.
    const TSizeCase cases[] = {
        {"100x100 zoom 1", 100, 100, 1.0f, 100, 101},
        {"192x165 zoom 1 (4:3)", 192, 165, 1.0f, 192, 144},
        {"165x192 zoom 1 (square)", 165, 192, 1.0f, 192, 193},
        {"512x512 zoom 0.5", 512, 512, 0.5f, 256, 256},
        {"384x256 zoom 1.1", 384, 256, kZoom11, 420, 317},
        {"1x1: width 0", 1, 1, 1.0f, 0, 2},
        {"0x0: width 0, height 1", 0, 0, 1.0f, 0, 1},
        {"W = 102 is cut to 100", 101, 50, 1.0f, 100, 76},
    };
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        korimo::rtl::TMemoryStream samples =
            SamplesOf(c.columns, c.rows, [](int, int) { return 1; });
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, GreyPalette, c.rows, c.columns, c.zoom, IdentityTable(),
                           bitmap);
        const std::uint32_t fileSize = c.width * c.height + 1078;
        // Has to be an assertion that stops the test, since the reads below go straight into the
        // stream's data.
        ASSERT_EQ(bitmap.Size(), fileSize) << "nothing past the pixel area";
        EXPECT_EQ(bitmap.Data()[0], 0x42);
        EXPECT_EQ(bitmap.Data()[1], 0x4D);
        EXPECT_EQ(Get(bitmap, 2, 4), fileSize);
        EXPECT_EQ(Get(bitmap, 6, 2), 0u);
        EXPECT_EQ(Get(bitmap, 8, 2), 0u);
        EXPECT_EQ(Get(bitmap, 10, 4), 1078u);
        EXPECT_EQ(Get(bitmap, 14, 4), 40u);
        EXPECT_EQ(Get(bitmap, 18, 4), c.width);
        EXPECT_EQ(Get(bitmap, 22, 4), c.height);
        EXPECT_EQ(Get(bitmap, 26, 2), 1u);
        EXPECT_EQ(Get(bitmap, 28, 2), 8u);
        // Offsets 30, 34 and so on up to 50, the six info header fields that stay zero.
        for (int offset = 30; offset < 54; offset += 4) {
            EXPECT_EQ(Get(bitmap, offset, 4), 0u) << "field at " << offset;
        }
    }
}

TEST(WritePreviewBitmap, PaletteIsWrittenBlueGreenRedTimesFour) {
    korimo::rtl::TMemoryStream samples = SamplesOf(4, 4, [](int, int) { return 0; });
    // The grey palette: black, grey index 3 as pure red 4, the top four as 252 grey.
    {
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, GreyPalette, 4, 4, 1.0f, IdentityTable(), bitmap);
        struct TEntry {
            int index;
            std::uint32_t bgr0;  // blue, green, red, 0 from the low byte up
        };
        // The values are read low byte first, so red sits in the third byte: 0x00040000 is red 4,
        // and 0x00F8FCF8 is blue 248, green 252, red 248.
        const TEntry entries[] = {{0, 0x00000000},   {1, 0x00000400},   {2, 0x00000004},
                                  {3, 0x00040000},   {4, 0x00040404},   {7, 0x00080404},
                                  {248, 0x00F8F8F8}, {249, 0x00F8FCF8}, {250, 0x00F8F8FC},
                                  {251, 0x00FCF8F8}, {252, 0x00FCFCFC}, {255, 0x00FCFCFC}};
        for (const TEntry& e : entries) {
            EXPECT_EQ(Get(bitmap, 54 + 4 * e.index, 4), e.bgr0) << "entry " << e.index;
        }
    }
    // Any palette passed in is written, component by component.
    {
        TPalette palette;
        // Red and blue run in opposite directions and green changes at another pace, so swapped
        // components would be noticed. Entry 70 is red 6, green 17, blue 57 and must be stored as
        // 228, 68, 24, 0. The components stay within 63, so four times their value fits a byte.
        for (std::size_t i = 0; i < palette.size(); ++i) {
            palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                          static_cast<std::uint8_t>(63 - i % 64)};
        }
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, palette, 4, 4, 1.0f, IdentityTable(), bitmap);
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const std::uint8_t* entry = bitmap.Data() + 54 + 4 * i;
            EXPECT_EQ(entry[0], palette[i][2] * 4) << "blue of " << i;
            EXPECT_EQ(entry[1], palette[i][1] * 4) << "green of " << i;
            EXPECT_EQ(entry[2], palette[i][0] * 4) << "red of " << i;
            EXPECT_EQ(entry[3], 0) << "fourth byte of " << i;
        }
    }
}

// Pairs of a screen position (column x or line y, from 1) and the image column or row that it
// shows.
using TShows = std::vector<std::pair<int, int>>;

TShows Every(int count, int (*shown)(int)) {
    // Builds a list without gaps, for images whose mapping can be given as a formula. Lambdas
    // passed in must not capture, since the parameter is a plain function pointer.
    TShows shows;
    for (int i = 1; i <= count; ++i) shows.emplace_back(i, shown(i));
    return shows;
}

TEST(WritePreviewBitmap, ScreenLinesAndColumnsShowTheListedRowsAndColumns) {
    struct TShowCase {
        const char* name;
        std::int16_t columns, rows;
        float zoom;
        TShows columnShows;
        TShows lineShows;
    };
    const TShowCase cases[] = {
        {"100x100 zoom 1", 100, 100, 1.0f, Every(100, [](int x) { return x; }),
         Every(101, [](int y) { return y == 1 ? 1 : y - 1; })},
        {"512x512 zoom 0.5", 512, 512, 0.5f,
         Every(256, [](int x) { return x < 256 ? 2 * x + 1 : 512; }),
         Every(256, [](int y) { return y == 1 ? 1 : 2 * y; })},
        // Rows 1 and 2 fall on line 1, rows 7 and 8 on line 6.
        {"192x165 zoom 1",
         192,
         165,
         1.0f,
         Every(192, [](int x) { return x; }),
         {{1, 1},
          {2, 3},
          {3, 4},
          {4, 5},
          {5, 6},
          {6, 7},
          {7, 9},
          {8, 10},
          {13, 15},
          {14, 17},
          {19, 22},
          {140, 161},
          {141, 162},
          {142, 163},
          {143, 164},
          {144, 165}}},
        {"384x256 zoom 1.1",
         384,
         256,
         kZoom11,
         {{1, 1},
          {2, 2},
          {9, 9},
          {10, 9},
          {11, 10},
          {20, 19},
          {21, 19},
          {22, 20},
          {419, 381},
          {420, 382}},
         {{1, 1}, {2, 1}, {3, 2}, {6, 5}, {7, 5}, {8, 6}, {315, 254}, {316, 255}, {317, 256}}},
    };
    for (const TShowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Samples that tell their column (then their row); the table passes them through.
        korimo::rtl::TMemoryStream byColumn =
            SamplesOf(c.columns, c.rows, [](int col, int) { return col; });
        korimo::rtl::TMemoryStream byRow =
            SamplesOf(c.columns, c.rows, [](int, int row) { return row; });
        korimo::rtl::TMemoryStream columnBitmap;
        korimo::rtl::TMemoryStream rowBitmap;
        WritePreviewBitmap(byColumn, GreyPalette, c.rows, c.columns, c.zoom, IdentityTable(),
                           columnBitmap);
        WritePreviewBitmap(byRow, GreyPalette, c.rows, c.columns, c.zoom, IdentityTable(),
                           rowBitmap);
        // One header serves for both bitmaps: the size follows from columns, rows and zoom and not
        // from the samples.
        const int width = static_cast<int>(Get(columnBitmap, 18, 4));
        const int height = static_cast<int>(Get(columnBitmap, 22, 4));
        // A listed screen column must show the same image column on every line. A byte holds just
        // the low part of the number, so image column 381 is seen as 125, and columns 256 apart
        // look alike.
        for (const auto& [x, column] : c.columnShows) {
            for (int y = 1; y <= height; ++y) {
                ASSERT_EQ(Shown(columnBitmap, x, y), static_cast<std::uint8_t>(column))
                    << "screen column " << x << " on line " << y;
            }
        }
        for (const auto& [y, row] : c.lineShows) {
            for (int x = 1; x <= width; ++x) {
                ASSERT_EQ(Shown(rowBitmap, x, y), static_cast<std::uint8_t>(row))
                    << "line " << y << " at column " << x;
            }
        }
    }
}

TEST(WritePreviewBitmap, PositionsBeyondTheWidthAreDropped) {
    // 100x100 at zoom 1: W = 101 and S = 100. The cells of column 100 reach screen column 101,
    // which must neither show up at the start of the line above nor grow the stream.
    korimo::rtl::TMemoryStream samples = SamplesOf(100, 100, [](int col, int) { return col; });
    korimo::rtl::TMemoryStream bitmap;
    WritePreviewBitmap(samples, GreyPalette, 100, 100, 1.0f, IdentityTable(), bitmap);
    // 1078 + 100 x 101. The top line is stored last, so writing its position 101 would land one
    // byte past the pixel area and make the stream longer.
    EXPECT_EQ(bitmap.Size(), 11178);
    for (int y = 1; y <= 101; ++y) {
        EXPECT_EQ(Shown(bitmap, 1, y), 1) << "line " << y;
        EXPECT_EQ(Shown(bitmap, 100, y), 100) << "line " << y;
    }
}

TEST(WritePreviewBitmap, GreyIndexIsTheLowByteOfTheTableEntry) {
    struct TEntryCase {
        const char* name;
        std::int16_t entry;
        std::uint8_t shown;
    };
    const TEntryCase cases[] = {
        {"grey index 255", 255, 255}, {"0x1234", 0x1234, 0x34}, {"-1", -1, 0xFF}, {"256", 256, 0}};
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every other entry is zero, so looking up a different sample would show 0 in place of the
        // expected byte, which is nonzero in the first three cases.
        TGreyTable table{};
        table[4711] = c.entry;
        korimo::rtl::TMemoryStream samples = SamplesOf(4, 4, [](int, int) { return 4711; });
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, GreyPalette, 4, 4, 1.0f, table, bitmap);
        // 4x4 at zoom 1 ends at (5, 5), which is cut to 4 x 5 = 20 pixel bytes. The cells cover
        // all of them, so the loop below can expect a single value throughout.
        ASSERT_EQ(bitmap.Size(), kPixels + 4 * 5);
        for (std::int64_t i = kPixels; i < bitmap.Size(); ++i) {
            EXPECT_EQ(bitmap.Data()[i], c.shown) << "byte " << i;
        }
    }
}

TEST(WritePreviewBitmap, PositionsThatNoCellCoversStayBlack) {
    // At zoom 2.7 the first cell starts at screen column 2 and line 2.
    korimo::rtl::TMemoryStream samples = SamplesOf(10, 10, [](int, int) { return 9; });
    korimo::rtl::TMemoryStream bitmap;
    WritePreviewBitmap(samples, GreyPalette, 10, 10, 2.7f, IdentityTable(), bitmap);
    ASSERT_EQ(Get(bitmap, 18, 4), 28u);
    ASSERT_EQ(Get(bitmap, 22, 4), 29u);
    for (int y = 1; y <= 29; ++y) {
        for (int x = 1; x <= 28; ++x) {
            const int expected = (x == 1 || y == 1) ? 0 : 9;
            ASSERT_EQ(Shown(bitmap, x, y), expected) << "position " << x << ", " << y;
        }
    }
}

TEST(WritePreviewBitmap, ImagesWithoutPixels) {
    struct TEmptyCase {
        const char* name;
        std::int16_t columns, rows;
        std::uint32_t width, height;
    };
    // Negative sizes still give a bitmap size through the usual cell arithmetic. For 10 columns
    // and -5 rows the line factor is 10/-5 x 0.75 = -1.5: row -5 gives 7.5, cut to 7, and 7 - 1 =
    // 6 lines. The last column ends at 11, cut to a width of 8.
    const TEmptyCase cases[] = {
        {"0x0", 0, 0, 0, 1},
        // 0 divided by a negative size is no division by zero.
        {"no columns, negative rows", 0, -3, 0, 1},
        {"negative columns, no rows", -3, 0, 0, 1},
        {"negative rows", 10, -5, 8, 6},
        {"negative columns", -5, 10, 8, 11},
        {"both negative", -3, -3, 0, 1},
    };
    for (const TEmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        korimo::rtl::TMemoryStream samples;  // no sample is read
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, GreyPalette, c.rows, c.columns, 1.0f, IdentityTable(), bitmap);
        ASSERT_EQ(bitmap.Size(), 1078 + c.width * c.height);
        EXPECT_EQ(Get(bitmap, 2, 4), 1078 + c.width * c.height);
        EXPECT_EQ(Get(bitmap, 18, 4), c.width);
        EXPECT_EQ(Get(bitmap, 22, 4), c.height);
        // The last palette entry. It shows that header and palette are written in full even when
        // there is nothing to paint.
        EXPECT_EQ(Get(bitmap, 54 + 4 * 255, 4), 0x00FCFCFCu);
        for (std::int64_t i = kPixels; i < bitmap.Size(); ++i) {
            EXPECT_EQ(bitmap.Data()[i], 0) << "byte " << i;
        }
    }
}

// The stream staying empty fixes an order: the size must be computed, and fail, before the first
// header byte goes out.
TEST(WritePreviewBitmap, ExactlyOneSizeZeroRaisesBeforeWriting) {
    struct TZeroCase {
        const char* name;
        std::int16_t columns, rows;
    };
    const TZeroCase cases[] = {{"no rows", 5, 0}, {"no columns", 0, 5}};
    for (const TZeroCase& c : cases) {
        SCOPED_TRACE(c.name);
        korimo::rtl::TMemoryStream samples = SamplesOf(5, 1, [](int, int) { return 1; });
        korimo::rtl::TMemoryStream bitmap;
        EXPECT_THROW(WritePreviewBitmap(samples, GreyPalette, c.rows, c.columns, 1.0f,
                                        IdentityTable(), bitmap),
                     korimo::rtl::EZeroDivide);
        // A caller that catches the error finds the output untouched and not a partial header.
        EXPECT_EQ(bitmap.Size(), 0);
    }
}

TEST(WritePreviewBitmap, ZoomBeyondThe32BitRangeRaisesBeforeWriting) {
    // The samples are complete, so the error can come from the zoom alone.
    korimo::rtl::TMemoryStream samples = SamplesOf(5, 5, [](int, int) { return 1; });
    korimo::rtl::TMemoryStream bitmap;
    EXPECT_THROW(WritePreviewBitmap(samples, GreyPalette, 5, 5, 3.0e9f, IdentityTable(), bitmap),
                 korimo::rtl::EInvalidOp);
    EXPECT_EQ(bitmap.Size(), 0);
}

TEST(WritePreviewBitmap, ShortStreamRaisesAfterTheZeroedArea) {
    // 4x4 at zoom 1 (S = 4, H = 5) with 15 samples: the last row, painted first, has its
    // columns 1..3 (all grey 7) and then ends. Their cells cover columns 1..4 of lines 4 and 5.
    korimo::rtl::TMemoryStream samples = SamplesOf(4, 4, [](int, int) { return 7; });
    // 15 samples of two bytes. The cut takes the last sample of row 4, the row that is read first.
    samples.SetSize(30);
    korimo::rtl::TMemoryStream bitmap;
    EXPECT_THROW(WritePreviewBitmap(samples, GreyPalette, 4, 4, 1.0f, IdentityTable(), bitmap),
                 korimo::rtl::EStreamReadError);
    // The size is final although painting broke off, because header, palette and zeroed pixel area
    // are written before the first sample is read. The size field at offset 2 agrees with it.
    ASSERT_EQ(bitmap.Size(), kPixels + 20);
    EXPECT_EQ(Get(bitmap, 2, 4), kPixels + 20);
    EXPECT_EQ(Get(bitmap, 18, 4), 4u);
    EXPECT_EQ(Get(bitmap, 22, 4), 5u);
    EXPECT_EQ(Get(bitmap, 54 + 4 * 3, 4), 0x00040000u);
    for (int y = 1; y <= 5; ++y) {
        for (int x = 1; x <= 4; ++x) {
            EXPECT_EQ(Shown(bitmap, x, y), y >= 4 ? 7 : 0) << "position " << x << ", " << y;
        }
    }
}

// ---------------------------------------------------------------------------------------------

struct TReferenceCase {
    // Used for SCOPED_TRACE, so that a failure in the shared loops names its image.
    std::string name;
    std::int16_t columns, rows;
    float zoom;
};

// Shared by the painter comparison and the cell comparison. No entry may divide by zero, since
// neither test expects an exception; 0x-3 qualifies because it divides 0 by -3. Inserting a case
// changes the random samples of those after it, as they draw from one generator.
std::vector<TReferenceCase> ReferenceCases() {
    return {
        {"100x100 zoom 1", 100, 100, 1.0f},
        {"192x165 zoom 1", 192, 165, 1.0f},
        {"165x192 zoom 1", 165, 192, 1.0f},
        {"512x512 zoom 0.5", 512, 512, 0.5f},
        {"384x256 zoom 1.1", 384, 256, kZoom11},
        {"256x384 zoom 1.1", 256, 384, kZoom11},
        {"97x61 zoom 0.3", 97, 61, 0.3f},
        {"13x250 zoom 0.3", 13, 250, 0.3f},
        {"61x97 zoom 2.7", 61, 97, 2.7f},
        {"250x13 zoom 2.7", 250, 13, 2.7f},
        {"33x33 zoom 1.7", 33, 33, 1.7f},
        {"101x50 zoom 1 (W = 102)", 101, 50, 1.0f},
        {"7x3 zoom 1", 7, 3, 1.0f},
        {"3x7 zoom 1", 3, 7, 1.0f},
        {"1x1 zoom 1 (S = 0)", 1, 1, 1.0f},
        {"1x40 zoom 1", 1, 40, 1.0f},
        {"40x1 zoom 1", 40, 1, 1.0f},
        {"1x30 zoom 0.5", 1, 30, 0.5f},
        {"30x1 zoom 1.1", 30, 1, kZoom11},
        {"0x0", 0, 0, 1.0f},
        {"10x-5", 10, -5, 1.0f},
        {"-5x10", -5, 10, 1.0f},
        {"-3x-3", -3, -3, 1.0f},
        {"0x-3", 0, -3, 1.0f},
        {"negative zoom", 20, 30, -1.0f},
        // Cell bounds beyond 32767 are held as 16 bits: cells then reach past the height or
        // the width of a bitmap made from the wrapped bounds of the last cell.
        {"2x4 zoom 21846", 2, 4, 21846.0f},
        {"2x8 zoom 21846", 2, 8, 21846.0f},
        {"3x5 zoom 30000", 3, 5, 30000.0f},
        {"2x200 zoom 21846", 2, 200, 21846.0f},
        {"8192x1 zoom 8", 8192, 1, 8.0f},
    };
}

korimo::rtl::TMemoryStream RandomSamples(int count, std::mt19937& random) {
    // Samples serve as table indices, so the range starts at 0 and has no negative values.
    std::uniform_int_distribution<int> value(0, 32766);
    korimo::rtl::TMemoryStream stream;
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<std::int16_t>(value(random));
        stream.Write(&v, 2);
    }
    return stream;
}

TGreyTable RandomTable(std::mt19937& random) {
    // The full 16-bit range, negative entries included, so that taking the low byte is put to the
    // test and not just small grey indices.
    std::uniform_int_distribution<int> entry(-32768, 32767);
    TGreyTable table;
    for (auto& e : table) e = static_cast<std::int16_t>(entry(random));
    return table;
}

// Offset of the first byte in which two streams differ, or -1 when they are equal.
std::int64_t FirstDifference(const korimo::rtl::TMemoryStream& a,
                             const korimo::rtl::TMemoryStream& b) {
    // When one stream is the beginning of the other, the length of the shorter is returned: 1078
    // for sizes 1078 and 1098 with equal first bytes. Thus -1 means equal content and equal size.
    const std::int64_t common = std::min(a.Size(), b.Size());
    for (std::int64_t i = 0; i < common; ++i) {
        if (a.Data()[i] != b.Data()[i]) return i;
    }
    return a.Size() == b.Size() ? -1 : common;
}

TEST(WritePreviewBitmap, MatchesTheReferencePainter) {
    // A set seed makes a failure repeatable. The table is drawn once and shared by the cases,
    // while the samples are drawn anew for each.
    std::mt19937 random(20000209);
    const TGreyTable table = RandomTable(random);
    for (const TReferenceCase& c : ReferenceCases()) {
        SCOPED_TRACE(c.name);
        // Each size is raised to 0 before multiplying. Without that, -3x-3 would ask for 9 samples
        // of an image that has none.
        const int count = std::max(0, int{c.columns}) * std::max(0, int{c.rows});
        korimo::rtl::TMemoryStream samples = RandomSamples(count, random);
        korimo::rtl::TMemoryStream expected;
        ReferencePreviewBitmap(samples, GreyPalette, c.rows, c.columns, c.zoom, table, expected);
        korimo::rtl::TMemoryStream bitmap;
        // Reads the same sample stream that the reference painter has just moved, so the writer
        // must seek to its rows itself and cannot count on starting at position 0.
        WritePreviewBitmap(samples, GreyPalette, c.rows, c.columns, c.zoom, table, bitmap);
        EXPECT_EQ(FirstDifference(bitmap, expected), -1)
            << "sizes " << bitmap.Size() << " and " << expected.Size();
    }
}

TEST(PixelCell, MatchesTheReferenceCellsOfEveryRowAndColumn) {
    // A cell's columns depend on its column only and its lines on its row only.
    for (const TReferenceCase& c : ReferenceCases()) {
        SCOPED_TRACE(c.name);
        // Walks columns and rows together up to the larger size and holds the smaller one at its
        // last value. For 192x165 that takes 192 calls instead of 31680, and steps 166 to 192
        // repeat row 165.
        for (int i = 1; i <= std::max(c.columns, c.rows); ++i) {
            const auto column = static_cast<std::int16_t>(std::min<int>(i, c.columns));
            const auto row = static_cast<std::int16_t>(std::min<int>(i, c.rows));
            std::int16_t x0, y0, x1, y1;
            PixelCell(column, row, c.columns, c.rows, c.zoom, x0, y0, x1, y1);
            const TReferenceCell reference = ReferenceCell(column, row, c.columns, c.rows, c.zoom);
            ASSERT_EQ(x0, reference.x0) << "column " << column;
            ASSERT_EQ(x1, reference.x1) << "column " << column;
            ASSERT_EQ(y0, reference.y0) << "row " << row;
            ASSERT_EQ(y1, reference.y1) << "row " << row;
        }
    }
}

TEST(WritePreviewBitmap, ShortStreamsMatchTheReferencePainter) {
    struct TShortCase {
        const char* name;
        std::int16_t columns, rows;
        float zoom;
        std::int64_t missing;  // bytes missing from the end of the sample stream
    };
    // The cuts fall at different points of the row that is painted first. At 61x97 a row has 122
    // bytes, so cutting 61 leaves 30 whole samples and one odd byte. With the whole last row or
    // all samples gone, the first read fails and the pixel area stays zero.
    const TShortCase cases[] = {
        {"one sample of 100x100", 100, 100, 1.0f, 2},
        {"one byte of 192x165", 192, 165, 1.0f, 1},
        {"half the last row of 61x97 at zoom 2.7", 61, 97, 2.7f, 61},
        {"the whole last row of 40x30", 40, 30, 1.0f, 80},
        {"all samples of 7x3", 7, 3, 1.0f, 42},
    };
    std::mt19937 random(1999);
    const TGreyTable table = RandomTable(random);
    for (const TShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        korimo::rtl::TMemoryStream samples = RandomSamples(c.columns * c.rows, random);
        samples.SetSize(samples.Size() - c.missing);
        korimo::rtl::TMemoryStream expected;
        // The reference has to fail as well, and its half-painted bitmap is the expected result.
        EXPECT_THROW(ReferencePreviewBitmap(samples, GreyPalette, c.rows, c.columns, c.zoom, table,
                                            expected),
                     korimo::rtl::EStreamReadError);
        korimo::rtl::TMemoryStream bitmap;
        EXPECT_THROW(
            WritePreviewBitmap(samples, GreyPalette, c.rows, c.columns, c.zoom, table, bitmap),
            korimo::rtl::EStreamReadError);
        // Compares the partial bitmaps. They match only if the writer reads in the same row order
        // and has stored the cells of the samples it had read before the error.
        EXPECT_EQ(FirstDifference(bitmap, expected), -1)
            << "sizes " << bitmap.Size() << " and " << expected.Size();
    }
}

TEST(WritePreviewBitmap, WritesFromTheStartOfAStreamThatHoldsBytes) {
    struct TReuseCase {
        const char* name;
        std::int64_t before;  // bytes in the output stream before the call
    };
    const TReuseCase cases[] = {{"shorter than the bitmap", 3000}, {"longer", 200000}};
    std::mt19937 random(77);
    const TGreyTable table = RandomTable(random);
    korimo::rtl::TMemoryStream samples = RandomSamples(192 * 165, random);
    for (const TReuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        korimo::rtl::TMemoryStream expected;
        korimo::rtl::TMemoryStream bitmap;
        // Both outputs get the same old content and position, so any difference afterwards comes
        // from the painting. The 0xAA bytes stand out from the zeroed pixel area, and the position
        // in the middle means that a painter must go back to 0 itself.
        for (korimo::rtl::TMemoryStream* out : {&expected, &bitmap}) {
            out->SetSize(c.before);
            std::memset(out->Data(), 0xAA, static_cast<std::size_t>(c.before));
            out->SetPosition(c.before / 2);
        }
        ReferencePreviewBitmap(samples, GreyPalette, 165, 192, 1.0f, table, expected);
        WritePreviewBitmap(samples, GreyPalette, 165, 192, 1.0f, table, bitmap);
        // The bitmap takes 1078 + 192 x 144 = 28726 bytes. The stream of 3000 has to grow, while
        // the one of 200000 keeps its size and its 0xAA bytes behind the bitmap.
        EXPECT_EQ(FirstDifference(bitmap, expected), -1)
            << "sizes " << bitmap.Size() << " and " << expected.Size();
    }
}

}  // namespace

namespace {

// 32767 columns, the widest image, in one row: the column count must not wrap. At zoom 1 the
// bounds of the last cell wrap and the bitmap is 1078 bytes (width 0, height 1); at zoom 0.05
// it is 1636 x 2456.
TEST(WritePreviewBitmap, WidestImageIsWrittenLikeTheReferencePainter) {
    // At zoom 1 the last column ends at 32767 + 1, which wraps to -32768 and is lifted to 1, so
    // the width is cut to 0. At zoom 0.05 it ends at 1638, cut to 1636; the line factor 1228.76
    // gives 1228 + 1228 = 2456 lines.
    for (const float zoom : {1.0f, 0.05f}) {
        SCOPED_TRACE(zoom);
        // Seeded inside the loop, so both zooms work on the same table and samples.
        std::mt19937 random(32767);
        const TGreyTable table = RandomTable(random);
        korimo::rtl::TMemoryStream samples = RandomSamples(32767, random);
        korimo::rtl::TMemoryStream expected;
        ReferencePreviewBitmap(samples, GreyPalette, 1, 32767, zoom, table, expected);
        korimo::rtl::TMemoryStream bitmap;
        WritePreviewBitmap(samples, GreyPalette, 1, 32767, zoom, table, bitmap);
        EXPECT_EQ(FirstDifference(bitmap, expected), -1);
    }
}

}  // namespace
