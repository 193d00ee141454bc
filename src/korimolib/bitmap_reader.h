// The one reader of the preview bitmap: an uncompressed 8-bit palette BMP file image, as
// WritePreviewBitmap writes it, read into an indexed image with its lines top first. The windows
// draw it (vcl::TBitmap) and the PNG export writes it; both take it from here, validated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtl/errors.h"

namespace korimo {

struct TRgb {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TRgb&) const = default;
};

using TColourTable = std::array<TRgb, 256>;

// An 8-bit palette image held elsewhere: line y (from 0, the top line) starts at
// Pixels + y * Stride and holds Width palette indices. A negative Stride walks a bitmap stored
// bottom-up.
struct TIndexedImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    const std::uint8_t* Pixels = nullptr;
    std::ptrdiff_t Stride = 0;
    TColourTable Colours{};

    const std::uint8_t* Line(std::int32_t y) const { return Pixels + y * Stride; }
};

// Raised when bytes do not hold a bitmap that can be read.
class EInvalidGraphic : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

// The BMP file image bytes[0, count): a 14-byte file header ("BM", size, pixel offset), an
// information header of at least 40 bytes, the palette of 4-byte entries blue, green, red, unused
// (256, or as many as the header says are used; the others are black), and the lines bottom-up,
// each padded to a multiple of 4 bytes. The image points into bytes, which must outlive it. A
// bitmap of width or height 0 is an image without pixels. Raises EInvalidGraphic
// rtl::kMsgInvalidBitmap unless the bytes are an uncompressed 8-bit palette bitmap whose palette
// and lines lie inside them.
TIndexedImage ReadPaletteBitmap(const std::uint8_t* bytes, std::uint64_t count);

}  // namespace korimo
