// The preview: an uncompressed 8-bit palette BMP of the samples, each image pixel painted as a
// cell of screen positions whose size follows the zoom factor and the image's proportions
// (4:3 for images wider than high, square otherwise).
#pragma once

#include <array>
#include <cstdint>

#include "korimolib/grey_table.h"
#include "rtl/memory_stream.h"

namespace korimo {

// 256 colour triples red, green, blue with 6-bit components.
using TPalette = std::array<std::array<std::uint8_t, 3>, 256>;

inline constexpr std::int64_t kBitmapPixelOffset = 1078;  // 14 + 40 + 256 * 4

// A palette component (0..63) as the bitmap's colour component: times 4.
inline std::uint8_t BitmapComponent(std::uint8_t Component) {
    return static_cast<std::uint8_t>(Component * 4);
}

// The palette index of each 16-bit sample pattern: the low byte of its grey table entry for a
// sample 0..SampleMax, 0 (black) for any other pattern (kNoSample among them).
using TGreyIndices = std::array<std::uint8_t, 65536>;
void FillGreyIndices(const TGreyTable& Table, TGreyIndices& Indices);

// The cell of pixel (Column, Row), counted from 1, as an inclusive rectangle of screen
// positions counted from 1. Raises EZeroDivide when exactly one of Rows and Columns is 0.
void PixelCell(std::int16_t Column, std::int16_t Row, std::int16_t Columns, std::int16_t Rows,
               float Zoom, std::int16_t& X0, std::int16_t& Y0, std::int16_t& X1, std::int16_t& Y1);

// Writes the BMP file image of the Rows x Columns samples into Bitmap. The bitmap is S bytes
// wide, S the far column of the last cell rounded down to a multiple of 4; cell positions
// beyond S are dropped.
void WritePreviewBitmap(rtl::TMemoryStream& Samples, const TPalette& Palette, std::int16_t Rows,
                        std::int16_t Columns, float Zoom, const TGreyTable& Table,
                        rtl::TMemoryStream& Bitmap);

}  // namespace korimo
