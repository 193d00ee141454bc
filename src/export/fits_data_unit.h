// The data unit of the FITS file of an OES file, streamed in one pass over the pixel area: the
// rows last to first, so that FITS viewers, which draw the first row at the bottom, show the
// picture the right way up; each value big-endian and bit for bit; the zero fill to a whole
// block. On the way: the checksum of the data unit and the range of its values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "export/oes_input.h"
#include "korimolib/header_values.h"

namespace korimo::exporter {

// Where the bytes of a FITS file go: appended one after the other, and written again over bytes
// appended before (the header, once the checksum of the data is known).
struct TFitsSink {
    std::function<void(const void* data, std::size_t count)> Append;
    std::function<void(std::size_t offset, const void* data, std::size_t count)> Overwrite;
};

// Where the pixel area comes from: count bytes from offset (bytes into the area) into buffer.
using TPixelReader = std::function<void(std::size_t offset, void* buffer, std::size_t count)>;

// The BITPIX of a pixel type that is shown: 8 for Typ 4, 16 for Typ 9, -32 for Typ 32 and 34.
int BitpixOf(std::int32_t typ);

// The smallest and largest pixel value as FITS text, each or the reason why there is none: no
// pixels, no pixel that is a number, or an extreme that is an infinity, which no FITS number can
// hold. Either way each takes one card (the keyword or a COMMENT), so the header's size does not
// depend on the pixels.
struct TValueRange {
    TDecoded<std::string> Min, Max;
};

struct TDataUnit {
    std::uint32_t Sum = 0;  // DATASUM
    TValueRange Range;
};

// Appends the data unit of an image of size with values of bitpix to sink, reading the pixel area
// through read a chunk of whole rows at a time. Raises whatever read and sink raise.
TDataUnit WriteDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read,
                        const TFitsSink& sink);

// The checksum and the range of that data unit without making it: the same pass over the pixel
// area, which writes nothing (for a header alone).
TDataUnit SummarizeDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read);

}  // namespace korimo::exporter
