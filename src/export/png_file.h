// PNG files written with libpng into an output file that appears only when complete.
#pragma once

#include "export/area_scale.h"
#include "rtl/atomic_file.h"

namespace korimo::exporter {

// Writes image as an 8-bit palette PNG (colour type 3) whose palette holds the image's 256
// colours, lines top first, not interlaced. file is open; the caller commits it. Raises
// EOutputError when the bytes cannot be written or libpng fails.
void WritePalettePng(rtl::TAtomicFile& file, const TIndexedImage& image);

// Writes image as an 8-bit RGB PNG (colour type 2), not interlaced; otherwise as above.
void WriteRgbPng(rtl::TAtomicFile& file, const TRgbImage& image);

// An 8-bit grey image, top line first, one byte a pixel, no padding.
struct TGreyImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    const std::uint8_t* Pixels = nullptr;
};

// Writes image as an 8-bit grey PNG (colour type 0), not interlaced; otherwise as above.
void WriteGreyPng(rtl::TAtomicFile& file, const TGreyImage& image);

}  // namespace korimo::exporter
