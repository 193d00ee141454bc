#include "export/fits_data_unit.h"

#include <fitsio.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "export/fits_pixels.h"
#include "export/memory_fits.h"
#include "rtl/number_text.h"

namespace korimo::exporter {

namespace {

// The pixels pass through buffers of about this size, whole rows at a time.
constexpr std::size_t kChunkBytes = std::size_t{256} << 10;

template <typename T>
TDecoded<std::string> Extreme(T v, bool empty, bool allNaN) {
    if (empty) return {std::nullopt, "the image has no pixels"};
    if (allNaN) return {std::nullopt, "every pixel is NaN"};  // NaN is an undefined pixel in FITS
    if constexpr (std::numeric_limits<T>::is_integer) {
        return {std::to_string(v), {}};
    } else {
        if (std::isfinite(v)) return {rtl::RoundTripText(v), {}};
        return {std::nullopt, std::string("a pixel is ") + (v < 0 ? "-" : "+") + "infinity"};
    }
}

template <typename T>
TValueRange RangeResult(T lo, T hi, bool empty) {
    const bool allNaN = !(lo <= hi);
    return {Extreme(lo, empty, allNaN), Extreme(hi, empty, allNaN)};
}

// One pass over the pixel area, read through read a chunk of whole rows at a time, the rows in the
// data unit's order (the file's last first): a row that does not fill whole checksum words shifts
// the places of the values in the words of the next. With a sink the data unit goes to it, its
// fill included; without one the values are only scanned for the range and the checksum (the fill
// is zeros, which add nothing).
template <typename T>
TDataUnit PassDataUnit(const TPixelAreaSize& size, const TPixelReader& read,
                       const TFitsSink* sink) {
    TFitsRows<T> values;
    const std::size_t rowBytes = size.RowBytes();
    const auto rows = static_cast<std::size_t>(size.Rows);
    if (rowBytes > 0 && rows > 0) {
        const std::size_t chunkRows =
            std::min(rows, std::max<std::size_t>(1, kChunkBytes / rowBytes));
        std::vector<std::uint8_t> in(chunkRows * rowBytes);
        std::vector<std::uint8_t> out(sink != nullptr ? chunkRows * rowBytes : 0);
        for (std::size_t done = 0; done < rows;) {
            const std::size_t n = std::min(chunkRows, rows - done);
            read((rows - done - n) * rowBytes, in.data(), n * rowBytes);
            if (sink == nullptr && rowBytes % 4 == 0) {
                // Rows of whole checksum words: their order does not change the range or the
                // sum, so the chunk is scanned at one go.
                values.Scan(in.data(), n * static_cast<std::size_t>(size.Columns));
            } else {
                for (std::size_t r = 0; r < n; ++r) {
                    const std::uint8_t* row = in.data() + (n - 1 - r) * rowBytes;
                    if (sink != nullptr) {
                        values.Put(row, out.data() + r * rowBytes,
                                   static_cast<std::size_t>(size.Columns));
                    } else {
                        values.Scan(row, static_cast<std::size_t>(size.Columns));
                    }
                }
            }
            if (sink != nullptr) sink->Append(out.data(), n * rowBytes);
            done += n;
        }
    }
    if (sink != nullptr) {
        const std::vector<std::uint8_t> fill(FitsBlocks(size.Bytes()) - size.Bytes(), 0);
        if (!fill.empty()) sink->Append(fill.data(), fill.size());
    }
    return {values.Sum(), RangeResult(values.Lo(), values.Hi(), size.Bytes() == 0)};
}

}  // namespace

int BitpixOf(std::int32_t typ) {
    switch (typ) {
        case 4:
            return BYTE_IMG;
        case 9:
            return SHORT_IMG;
        default:
            return FLOAT_IMG;
    }
}

namespace {

TDataUnit PassDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read,
                       const TFitsSink* sink) {
    switch (bitpix) {
        case BYTE_IMG:
            return PassDataUnit<std::uint8_t>(size, read, sink);
        case SHORT_IMG:
            return PassDataUnit<std::int16_t>(size, read, sink);
        default:
            return PassDataUnit<float>(size, read, sink);
    }
}

}  // namespace

TDataUnit WriteDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read,
                        const TFitsSink& sink) {
    return PassDataUnit(bitpix, size, read, &sink);
}

TDataUnit SummarizeDataUnit(int bitpix, const TPixelAreaSize& size, const TPixelReader& read) {
    return PassDataUnit(bitpix, size, read, nullptr);
}

}  // namespace korimo::exporter
