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

}  // namespace korimo::exporter
