// Decodes preview bitmaps with Qt's BMP reader and compares every pixel with the colour that
// the grey table and the palette give the sample shown there.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "korimodef/korimodef.h"
#include "korimolib/display_range.h"
#include "korimolib/grey_table.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/memory_stream.h"

namespace {

// For each screen position 1..extent along one axis, the image index (from 1) shown there.
// Index i covers max(1, trunc(i * zoom * factor)) .. max(1, trunc(zoom * factor) +
// trunc(i * zoom * factor)). Columns are painted left to right, rows bottom to top, and the
// later paint stays: a column shows the last image column covering it, a line the first row.
std::vector<int> ShownAlong(int count, int extent, float zoom, float factor, bool lastWins) {
    std::vector<int> shown(static_cast<std::size_t>(extent) + 1, 0);
    for (int i = 1; i <= count; ++i) {
        const auto near = static_cast<int>(static_cast<long double>(i) * zoom * factor);
        const int width = static_cast<int>(static_cast<long double>(zoom) * factor);
        const int from = std::max(1, near);
        const int to = std::min(std::max(1, near + width), extent);
        for (int p = from; p <= to; ++p) {
            if (lastWins || shown[static_cast<std::size_t>(p)] == 0) {
                shown[static_cast<std::size_t>(p)] = i;
            }
        }
    }
    return shown;
}

struct TImageCase {
    std::string name;
    int columns, rows;
    float fx, fy;  // the aspect factors of the image's shape
    int width, height;
};

TEST(PreviewBitmapDecodedByQt, EveryPixelHasTheColourOfTheSampleShown) {
    const TImageCase cases[] = {
        {"100x100, square", 100, 100, 1.0f, 1.0f, 100, 101},
        {"192x165, 4:3", 192, 165, 1.0f, static_cast<float>(192.0L / 165.0L * 0.75L), 192, 144},
    };
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A smooth gradient with a ripple, so that neighbouring pixels differ and a few
        // percent at either end fall outside the cuts.
        const auto sample = [](int col, int row) {
            return (col * 97 + row * 61 + (col * row) % 50) % 32767;
        };
        korimo::rtl::TMemoryStream samples;
        for (int r = 1; r <= c.rows; ++r) {
            for (int col = 1; col <= c.columns; ++col) {
                const auto v = static_cast<std::int16_t>(sample(col, r));
                samples.Write(&v, 2);
            }
        }
        std::int16_t low = 0;
        std::int16_t high = 0;
        korimo::FindDisplayRange(samples, static_cast<std::int16_t>(c.rows),
                                 static_cast<std::int16_t>(c.columns), low, high);
        ASSERT_LT(low, high);
        korimo::TGreyTable table;
        korimo::BuildGreyTable(table, low, high, 0, 255);
        korimo::rtl::TMemoryStream bitmap;
        korimo::WritePreviewBitmap(samples, korimo::GreyPalette, static_cast<std::int16_t>(c.rows),
                                   static_cast<std::int16_t>(c.columns), 1.0f, table, bitmap);

        const QImage image =
            QImage::fromData(QByteArray(reinterpret_cast<const char*>(bitmap.Data()),
                                        static_cast<qsizetype>(bitmap.Size())),
                             "BMP");
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), c.width);
        ASSERT_EQ(image.height(), c.height);

        const std::vector<int> columnAt = ShownAlong(c.columns, c.width, 1.0f, c.fx, true);
        const std::vector<int> rowAt = ShownAlong(c.rows, c.height, 1.0f, c.fy, false);
        int wrong = 0;
        std::vector<bool> greySeen(256, false);
        for (int y = 1; y <= c.height && wrong < 5; ++y) {
            for (int x = 1; x <= c.width && wrong < 5; ++x) {
                const int col = columnAt[static_cast<std::size_t>(x)];
                const int row = rowAt[static_cast<std::size_t>(y)];
                ASSERT_GT(col, 0);
                ASSERT_GT(row, 0);
                const int grey = table[static_cast<std::size_t>(sample(col, row))] & 0xFF;
                greySeen[static_cast<std::size_t>(grey)] = true;
                const auto& [red, green, blue] =
                    korimo::GreyPalette[static_cast<std::size_t>(grey)];
                const QRgb expected = qRgb(red * 4, green * 4, blue * 4);
                // Qt's image has its first line at the top.
                const QRgb decoded = image.pixel(x - 1, y - 1);
                if (qRed(decoded) != qRed(expected) || qGreen(decoded) != qGreen(expected) ||
                    qBlue(decoded) != qBlue(expected)) {
                    ++wrong;
                    ADD_FAILURE() << "screen position " << x << ", " << y << " (column " << col
                                  << ", row " << row << ", grey " << grey << "): decoded "
                                  << std::hex << decoded << ", expected " << expected;
                }
            }
        }
        // The picture uses both ends of the grey scale and much in between.
        EXPECT_TRUE(greySeen[0]);
        EXPECT_TRUE(greySeen[255]);
        EXPECT_GT(std::count(greySeen.begin(), greySeen.end(), true), 200);
    }
}

TEST(PreviewBitmapDecodedByQt, ColourTableIsTheGreyPaletteTimesFour) {
    korimo::rtl::TMemoryStream samples;
    const std::int16_t zero = 0;
    for (int i = 0; i < 16; ++i) samples.Write(&zero, 2);
    korimo::TGreyTable table{};
    korimo::rtl::TMemoryStream bitmap;
    korimo::WritePreviewBitmap(samples, korimo::GreyPalette, 4, 4, 1.0f, table, bitmap);
    const QImage image = QImage::fromData(QByteArray(reinterpret_cast<const char*>(bitmap.Data()),
                                                     static_cast<qsizetype>(bitmap.Size())),
                                          "BMP");
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    const QList<QRgb> colours = image.colorTable();
    ASSERT_EQ(colours.size(), 256);
    EXPECT_EQ(colours[0] & 0xFFFFFFu, 0x000000u);
    EXPECT_EQ(colours[3] & 0xFFFFFFu, 0x040000u);  // red 4
    EXPECT_EQ(colours[255] & 0xFFFFFFu, 0xFCFCFCu);
    for (int i = 0; i < 256; ++i) {
        const auto& [red, green, blue] = korimo::GreyPalette[static_cast<std::size_t>(i)];
        EXPECT_EQ(qRed(colours[i]), red * 4) << "entry " << i;
        EXPECT_EQ(qGreen(colours[i]), green * 4) << "entry " << i;
        EXPECT_EQ(qBlue(colours[i]), blue * 4) << "entry " << i;
    }
}

}  // namespace
