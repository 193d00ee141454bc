#include "korimolib/preview_bitmap.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtl/errors.h"
#include "rtl/extended.h"

namespace korimo {

namespace {

// The aspect factors across (FX) and down (FY), single precision, formed in extended precision.
struct TAspect {
    float FX = 1;
    float FY = 1;
};

TAspect AspectOf(std::int16_t Columns, std::int16_t Rows) {
    TAspect aspect;
    if (Rows < Columns) {
        if (Rows == 0) rtl::RaiseZeroDivide();
        aspect.FY = static_cast<float>(static_cast<long double>(Columns) / Rows * 0.75L);
    }
    if (Rows > Columns) {
        if (Columns == 0) rtl::RaiseZeroDivide();
        aspect.FX = static_cast<float>(static_cast<long double>(Rows) / Columns);
    }
    return aspect;
}

// One axis of a cell: the near bound trunc(Index * Zoom * Factor) and the far bound
// trunc(Zoom * Factor) + near, both held as 16 bits, then lifted to at least 1.
struct TSpan {
    std::int16_t first;
    std::int16_t last;
};

TSpan SpanOf(std::int16_t Index, float Zoom, float Factor) {
    const auto near =
        static_cast<std::int16_t>(rtl::Trunc(static_cast<long double>(Index) * Zoom * Factor));
    // The sum is formed wide and held as 16 bits: near plus a width close to 2^31 must not
    // overflow on the way.
    const auto far = static_cast<std::int16_t>(
        std::int64_t{rtl::Trunc(static_cast<long double>(Zoom) * Factor)} + near);
    return {std::max<std::int16_t>(near, 1), std::max<std::int16_t>(far, 1)};
}

void PutLE16(std::uint8_t* At, std::uint16_t Value) {
    std::memcpy(At, &Value, 2);
}
void PutLE32(std::uint8_t* At, std::uint32_t Value) {
    std::memcpy(At, &Value, 4);
}

void WriteHeaderAndPalette(std::uint8_t* Out, std::int32_t Width, std::int32_t Height,
                           const TPalette& Palette) {
    Out[0] = 'B';
    Out[1] = 'M';
    PutLE32(Out + 2, static_cast<std::uint32_t>(Width * Height + kBitmapPixelOffset));
    PutLE16(Out + 6, 0);
    PutLE16(Out + 8, 0);
    PutLE32(Out + 10, static_cast<std::uint32_t>(kBitmapPixelOffset));
    PutLE32(Out + 14, 40);
    PutLE32(Out + 18, static_cast<std::uint32_t>(Width));
    PutLE32(Out + 22, static_cast<std::uint32_t>(Height));
    PutLE16(Out + 26, 1);
    PutLE16(Out + 28, 8);
    for (int offset = 30; offset < 54; offset += 4) PutLE32(Out + offset, 0);
    std::uint8_t* entry = Out + 54;
    for (const auto& [red, green, blue] : Palette) {
        entry[0] = BitmapComponent(blue);
        entry[1] = BitmapComponent(green);
        entry[2] = BitmapComponent(red);
        entry[3] = 0;
        entry += 4;
    }
}

// For each screen position 1..Extent along one axis, the index (from 0) of the image column or
// row whose write stays there, or -1 when no cell covers it. Later writes win: `Order` lists the
// indices in the order in which they are painted.
template <typename TOrder>
std::vector<std::int32_t> WinnerMap(std::int32_t Extent, float Zoom, float Factor, TOrder Order) {
    std::vector<std::int32_t> winner(static_cast<std::size_t>(Extent), -1);
    Order([&](std::int16_t index) {
        const TSpan span = SpanOf(index, Zoom, Factor);
        const int last = std::min<int>(span.last, Extent);
        for (int p = span.first; p <= last; ++p)
            winner[static_cast<std::size_t>(p - 1)] = index - 1;
    });
    return winner;
}

// One screen line: the grey index of the sample that each screen column picks from the row.
void GatherLine(const std::uint8_t* Row, const std::uint16_t* Pick, std::int32_t Width,
                const std::uint8_t* Grey, std::uint8_t* Line) {
    const auto sample = [Row](std::uint16_t column) {
        std::uint16_t v;
        std::memcpy(&v, Row + 2 * std::size_t{column}, 2);
        return v;
    };
    std::int32_t x = 0;
    for (; x + 4 <= Width; x += 4) {
        Line[x] = Grey[sample(Pick[x])];
        Line[x + 1] = Grey[sample(Pick[x + 1])];
        Line[x + 2] = Grey[sample(Pick[x + 2])];
        Line[x + 3] = Grey[sample(Pick[x + 3])];
    }
    for (; x < Width; ++x) Line[x] = Grey[sample(Pick[x])];
}

}  // namespace

void PixelCell(std::int16_t Column, std::int16_t Row, std::int16_t Columns, std::int16_t Rows,
               float Zoom, std::int16_t& X0, std::int16_t& Y0, std::int16_t& X1, std::int16_t& Y1) {
    const TAspect aspect = AspectOf(Columns, Rows);
    const TSpan x = SpanOf(Column, Zoom, aspect.FX);
    const TSpan y = SpanOf(Row, Zoom, aspect.FY);
    X0 = x.first;
    X1 = x.last;
    Y0 = y.first;
    Y1 = y.last;
}

void FillGreyIndices(const TGreyTable& Table, TGreyIndices& Indices) {
    Indices.fill(0);
    for (std::size_t v = 0; v < kGreyTableSize; ++v) {
        Indices[v] = static_cast<std::uint8_t>(Table[v]);
    }
}

void WritePreviewBitmap(rtl::TMemoryStream& Samples, const TPalette& Palette, std::int16_t Rows,
                        std::int16_t Columns, float Zoom, const TGreyTable& Table,
                        rtl::TMemoryStream& Bitmap) {
    const TAspect aspect = AspectOf(Columns, Rows);
    const std::int32_t w = SpanOf(Columns, Zoom, aspect.FX).last;
    const std::int32_t h = SpanOf(Rows, Zoom, aspect.FY).last;
    const std::int32_t s = w - w % 4;
    const std::int64_t end = kBitmapPixelOffset + std::int64_t{s} * h;

    // Header, palette and the zeroed pixel area.
    const bool fresh = Bitmap.Size() == 0;
    Bitmap.SetSize(std::max(Bitmap.Size(), end));
    std::uint8_t* out = Bitmap.Data();
    WriteHeaderAndPalette(out, s, h, Palette);
    if (!fresh)
        std::memset(out + kBitmapPixelOffset, 0,
                    static_cast<std::size_t>(end - kBitmapPixelOffset));
    Bitmap.SetPosition(end);
    if (Rows < 1 || Columns < 1) return;

    // Line y (from 1) starts at end - y * s: the pixel area holds the lines bottom-up.
    const auto paint = [&](std::int32_t x, std::int32_t y, std::uint8_t g) {
        if (x <= s && y <= h) out[end - std::int64_t{y} * s + (x - 1)] = g;
    };
    // Grey index by sample bit pattern; a value outside the table, which no reader writes, is
    // painted black instead of being looked up outside it.
    TGreyIndices grey;
    FillGreyIndices(Table, grey);

    const std::int64_t rowBytes = std::int64_t{Columns} * 2;
    const std::int64_t needed = rowBytes * Rows;
    if (Samples.Size() < needed) {
        // The last row, painted first, is incomplete: paint the samples it has cell by cell,
        // then fail with the stream's read error at the first missing sample, so that the
        // bitmap holds exactly what a sample-by-sample painting holds when its read fails.
        Samples.SetPosition(rowBytes * (Rows - 1));
        const TSpan y = SpanOf(Rows, Zoom, aspect.FY);
        for (int c = 1; c <= Columns; ++c) {
            std::uint16_t v;
            Samples.Read(&v, 2);
            const TSpan x = SpanOf(static_cast<std::int16_t>(c), Zoom, aspect.FX);
            const std::uint8_t g = grey[v];
            // Only the positions inside the bitmap are visited: the others are dropped anyway.
            const int lastX = std::min<int>(x.last, s);
            const int lastY = std::min<int>(y.last, h);
            for (int px = x.first; px <= lastX; ++px) {
                for (int py = y.first; py <= lastY; ++py) paint(px, py, g);
            }
        }
        return;  // not reached: the stream ends inside the row
    }

    // A cell covers (x, y) exactly when its column covers x and its row covers y, so the byte
    // that stays at (x, y) is the sample of the last column painted over x in the last row
    // painted over y. Columns are painted from the first to the last, rows from the last to the
    // first.
    const std::vector<std::int32_t> columnAt = WinnerMap(s, Zoom, aspect.FX, [&](auto visit) {
        for (int c = 1; c <= Columns; ++c) visit(static_cast<std::int16_t>(c));
    });
    const std::vector<std::int32_t> rowAt = WinnerMap(h, Zoom, aspect.FY, [&](auto visit) {
        for (std::int16_t r = Rows; r >= 1; --r) visit(r);
    });

    // The sample index in its row of each screen column; a column that no cell covers, which
    // the cell bounds leave only in odd shapes, gets 0 here and black after the gather.
    std::vector<std::uint16_t> pick(static_cast<std::size_t>(s));
    std::vector<std::int32_t> uncovered;
    for (std::int32_t x = 0; x < s; ++x) {
        const std::int32_t column = columnAt[static_cast<std::size_t>(x)];
        if (column < 0) uncovered.push_back(x);
        pick[static_cast<std::size_t>(x)] = static_cast<std::uint16_t>(std::max(column, 0));
    }

    const std::uint8_t* samples = Samples.Data();
    std::int32_t previousRow = -1;
    std::uint8_t* previousLine = nullptr;
    for (std::int32_t y = 1; y <= h; ++y) {
        const std::int32_t row = rowAt[static_cast<std::size_t>(y - 1)];
        std::uint8_t* line = out + end - std::int64_t{y} * s;
        if (row < 0) continue;
        if (row == previousRow) {
            std::memcpy(line, previousLine, static_cast<std::size_t>(s));
            continue;
        }
        GatherLine(samples + row * rowBytes, pick.data(), s, grey.data(), line);
        for (const std::int32_t x : uncovered) line[x] = 0;
        previousRow = row;
        previousLine = line;
    }
    Samples.SetPosition(rowBytes);  // behind the first row, the last one painted
}

}  // namespace korimo
