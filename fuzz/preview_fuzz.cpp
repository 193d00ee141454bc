// The preview's arithmetic on arbitrary values: display range, grey table, pixel cells and the
// preview bitmap, for any Rows, Columns, zoom, Low, High, Bottom and Top and a small sample
// stream of arbitrary 16-bit values. Each result is compared with a plain model: the cuts with a
// histogram walk, the grey table with exact integer arithmetic, the bitmap with a painter that
// writes cell by cell into an S x H array and drops every position outside it. The bitmap stream
// must hold exactly 1078 + S x H bytes, so no write may land outside the pixel area.
//
// Input: Rows, Columns, zoom (float), Low, High, Bottom, Top, Column, Row (16 bits each but the
// zoom), little-endian; then the length of the sample stream in bytes (32 bits, at most 256 KiB);
// then a pattern of bytes that is repeated to fill the stream (zeros without one). So a short
// input can stand for an image of 32767 columns.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "korimodef/korimodef.h"
#include "korimolib/display_range.h"
#include "korimolib/grey_table.h"
#include "korimolib/preview_bitmap.h"

namespace {

using namespace korimo::fuzz;

constexpr std::size_t kParameterBytes = 24;
constexpr std::uint32_t kMaxStreamBytes = 256 << 10;
// Bitmaps larger than this are not built here (a 32767 x 32767 preview would need 1 GiB).
constexpr std::int64_t kMaxBitmapBytes = 4 << 20;
// Nor are the pixels of bitmaps whose cells would take the plain painter more writes than this.
constexpr std::int64_t kMaxPaintedPositions = 8 << 20;

std::string Values(std::initializer_list<long long> values) {
    std::string text;
    for (const long long v : values) text += " " + std::to_string(v);
    return text;
}

void CheckDisplayRange(korimo::rtl::TMemoryStream& samples, std::int16_t rows,
                       std::int16_t columns) {
    const std::int64_t count = rows > 0 && columns > 0 ? std::int64_t{rows} * columns : 0;
    const std::uint8_t* bytes = samples.Data();
    bool valid = samples.Size() >= 2 * count;
    std::vector<std::int64_t> bins(32767);
    std::int16_t smallest = 32766;
    std::int16_t largest = 0;
    for (std::int64_t i = 0; valid && i < count; ++i) {
        const auto v = Load<std::int16_t>(bytes + 2 * i);
        valid = v >= 0 && v <= 32766;
        if (!valid) break;
        ++bins[static_cast<std::size_t>(v)];
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }

    std::int16_t low = -7;
    std::int16_t high = -9;
    const TError e = ErrorOf([&] { korimo::FindDisplayRange(samples, rows, columns, low, high); });
    if (!valid) {
        Check(e == TError::StreamRead, std::string("display range: ") + ErrorName(e));
        Check(low == -7 && high == -9, "display range: cuts changed by a failing call");
        return;
    }
    Check(e == TError::None, std::string("display range: ") + ErrorName(e));
    std::int16_t wantLow = smallest;
    std::int16_t wantHigh = largest;
    if (count > 0) {
        std::int64_t total = 0;
        bool lowFixed = false;
        for (int v = smallest; v <= largest; ++v) {
            total += bins[static_cast<std::size_t>(v)];
            if (!lowFixed && 100 * total > count) {
                wantLow = static_cast<std::int16_t>(v);
                lowFixed = true;
            }
            if (100 * total > 99 * count) {
                wantHigh = static_cast<std::int16_t>(v);
                break;
            }
        }
    }
    Check(low == wantLow && high == wantHigh,
          "display range: cuts" + Values({low, high}) + ", expected" + Values({wantLow, wantHigh}));
}

// The entry of a ramp at distance k from Low: Bottom + k * G / D cut toward zero, or, where that
// quotient is whole and not zero, one step less in magnitude (the rounding of the slope to 40
// bits may leave the quotient just short of the whole number).
bool RampEntryIsRight(std::int16_t entry, int k, int d, int g, std::int16_t bottom) {
    const std::int64_t exact = std::int64_t{k} * g / d;
    if (entry == static_cast<std::int16_t>(bottom + exact)) return true;
    const bool whole = std::int64_t{k} * g % d == 0;
    const std::int64_t shorter = exact > 0 ? exact - 1 : exact + 1;
    return whole && exact != 0 && entry == static_cast<std::int16_t>(bottom + shorter);
}

void CheckGreyTable(korimo::TGreyTable& table, std::int16_t lowCut, std::int16_t highCut,
                    std::int16_t bottom, std::int16_t top) {
    const TError e = ErrorOf([&] { korimo::BuildGreyTable(table, lowCut, highCut, bottom, top); });
    const int d = std::abs(highCut - lowCut);
    const int g = top - bottom;
    if (g == 0) {
        const TError want = d == 0 ? TError::InvalidOp : TError::ZeroDivide;
        Check(e == want, std::string("grey table with Top = Bottom: ") + ErrorName(e));
        return;
    }
    Check(e == TError::None, std::string("grey table: ") + ErrorName(e));
    const bool rising = lowCut < highCut;
    for (int i = 0; i < 32767; ++i) {
        const std::int16_t entry = table[static_cast<std::size_t>(i)];
        bool right;
        if (rising ? i < lowCut : i > lowCut) {
            right = entry == bottom;
        } else if (rising ? i > highCut : i < highCut) {
            right = entry == top;
        } else {
            const int k = rising ? i - lowCut : lowCut - i;
            right = d == 0 ? entry == bottom : RampEntryIsRight(entry, k, d, g, bottom);
        }
        if (!right) {
            Fail("grey table entry " + std::to_string(i) + " = " + std::to_string(entry) +
                 " for Low, High, Bottom, Top" + Values({lowCut, highCut, bottom, top}));
        }
    }
}

void CheckPixelCell(std::int16_t column, std::int16_t row, std::int16_t columns, std::int16_t rows,
                    float zoom) {
    std::int16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const TError e =
        ErrorOf([&] { korimo::PixelCell(column, row, columns, rows, zoom, x0, y0, x1, y1); });
    const TCell want = ModelCell(column, row, columns, rows, zoom);
    Check(e == want.error,
          std::string("pixel cell: ") + ErrorName(e) + ", expected " + ErrorName(want.error));
    if (e != TError::None) return;
    Check(x0 == want.x0 && y0 == want.y0 && x1 == want.x1 && y1 == want.y1,
          "pixel cell" + Values({x0, y0, x1, y1}) + ", expected" +
              Values({want.x0, want.y0, want.x1, want.y1}));
}

void CheckBitmap(korimo::rtl::TMemoryStream& samples, std::int16_t rows, std::int16_t columns,
                 float zoom, const korimo::TGreyTable& table) {
    korimo::rtl::TMemoryStream bitmap;
    const TCell last = ModelCell(columns, rows, columns, rows, zoom);
    if (last.error != TError::None) {
        const TError e = ErrorOf([&] {
            korimo::WritePreviewBitmap(samples, korimo::GreyPalette, rows, columns, zoom, table,
                                       bitmap);
        });
        Check(e == last.error,
              std::string("bitmap: ") + ErrorName(e) + ", expected " + ErrorName(last.error));
        Check(bitmap.Size() == 0, "bitmap: written before the error");
        return;
    }
    const std::int64_t s = last.x1 - last.x1 % 4;
    const std::int64_t h = last.y1;
    if (s * h > kMaxBitmapBytes) return;

    // A cell spans its column's screen columns and its row's lines, so the painter's work is the
    // product of the two sums. Cells that overlap many times over (a negative zoom with bounds
    // that wrap) can make it far larger than the bitmap; then the pixels are not compared.
    std::int64_t across = 0;
    std::int64_t down = 0;
    for (std::int64_t c = 1; c <= columns; ++c) {
        const TCell cell = ModelCell(static_cast<std::int16_t>(c), 1, columns, rows, zoom);
        across += std::max<std::int64_t>(0, std::min<std::int64_t>(cell.x1, s) - cell.x0 + 1);
    }
    for (std::int64_t r = 1; r <= rows; ++r) {
        const TCell cell = ModelCell(1, static_cast<std::int16_t>(r), columns, rows, zoom);
        down += std::max<std::int64_t>(0, std::min<std::int64_t>(cell.y1, h) - cell.y0 + 1);
    }
    const bool paint = across * down <= kMaxPaintedPositions;

    // The painter: every cell position inside S x H, lines bottom-up, later writes win.
    std::vector<std::uint8_t> area(static_cast<std::size_t>(s * h), 0);
    TError want = TError::None;
    const std::int64_t available = samples.Size();
    for (std::int64_t r = rows; r >= 1 && want == TError::None; --r) {
        std::int64_t at = (r - 1) * columns * 2;
        for (std::int64_t c = 1; c <= columns; ++c, at += 2) {
            if (at + 2 > available) {
                want = TError::StreamRead;
                break;
            }
            if (!paint) continue;
            const auto v = Load<std::uint16_t>(samples.Data() + at);
            const auto grey = v <= 32766 ? static_cast<std::uint8_t>(table[v]) : std::uint8_t{0};
            const TCell cell = ModelCell(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r),
                                         columns, rows, zoom);
            for (std::int64_t x = cell.x0; x <= std::min<std::int64_t>(cell.x1, s); ++x) {
                for (std::int64_t y = cell.y0; y <= std::min<std::int64_t>(cell.y1, h); ++y) {
                    area[static_cast<std::size_t>((h - y) * s + x - 1)] = grey;
                }
            }
        }
    }

    const TError e = ErrorOf([&] {
        korimo::WritePreviewBitmap(samples, korimo::GreyPalette, rows, columns, zoom, table,
                                   bitmap);
    });
    const std::string what =
        "bitmap of" + Values({rows, columns}) + " at zoom " + std::to_string(zoom) + ": ";
    Check(e == want, what + ErrorName(e) + ", expected " + ErrorName(want));
    Check(bitmap.Size() == 1078 + s * h,
          what + "stream of " + std::to_string(bitmap.Size()) + " bytes, S x H =" + Values({s, h}));
    const std::uint8_t* b = bitmap.Data();
    Check(b[0] == 'B' && b[1] == 'M', what + "signature");
    const std::array<std::uint32_t, 4> fields = {static_cast<std::uint32_t>(1078 + s * h), 0, 1078,
                                                 40};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Check(Load<std::uint32_t>(b + 2 + 4 * i) == fields[i], what + "file header");
    }
    Check(Load<std::int32_t>(b + 18) == s && Load<std::int32_t>(b + 22) == h, what + "size");
    Check(Load<std::uint16_t>(b + 26) == 1 && Load<std::uint16_t>(b + 28) == 8, what + "format");
    for (int offset = 30; offset < 54; offset += 4) {
        Check(Load<std::uint32_t>(b + offset) == 0, what + "information header");
    }
    for (int i = 0; i < 256; ++i) {
        const int k = i / 4;
        const int j = i % 4;
        const auto c = [&](int plus) { return std::min(k + plus, 63) * 4; };
        const std::uint8_t* entry = b + 54 + 4 * i;
        Check(entry[0] == c(j == 2) && entry[1] == c(j == 1) && entry[2] == c(j == 3) &&
                  entry[3] == 0,
              what + "palette entry " + std::to_string(i));
    }
    if (paint && !area.empty() && std::memcmp(b + 1078, area.data(), area.size()) != 0) {
        std::size_t i = 0;
        while (b[1078 + i] == area[i]) ++i;
        Fail(what + "pixel at x " + std::to_string(i % s + 1) + ", line " +
             std::to_string(h - static_cast<std::int64_t>(i) / s) + " is " +
             std::to_string(b[1078 + i]) + ", expected " + std::to_string(area[i]));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, kParameterBytes> p{};
    std::memcpy(p.data(), data, std::min(size, p.size()));
    const auto rows = Load<std::int16_t>(&p[0]);
    const auto columns = Load<std::int16_t>(&p[2]);
    const auto zoom = Load<float>(&p[4]);
    const auto lowCut = Load<std::int16_t>(&p[8]);
    const auto highCut = Load<std::int16_t>(&p[10]);
    const auto bottom = Load<std::int16_t>(&p[12]);
    const auto top = Load<std::int16_t>(&p[14]);
    const auto column = Load<std::int16_t>(&p[16]);
    const auto row = Load<std::int16_t>(&p[18]);

    const std::uint32_t streamBytes = std::min(Load<std::uint32_t>(&p[20]), kMaxStreamBytes);
    std::vector<std::uint8_t> stream(streamBytes, 0);
    if (size > kParameterBytes) {
        const std::size_t period = size - kParameterBytes;
        for (std::size_t i = 0; i < stream.size(); ++i) {
            stream[i] = data[kParameterBytes + i % period];
        }
    }
    korimo::rtl::TMemoryStream samples;
    samples.Write(stream.data(), stream.size());

    CheckDisplayRange(samples, rows, columns);

    korimo::TGreyTable table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::int16_t>(i * 7);
    CheckGreyTable(table, lowCut, highCut, bottom, top);

    CheckPixelCell(column, row, columns, rows, zoom);
    CheckBitmap(samples, rows, columns, zoom, table);
    return 0;
}
