// OES pixel rows into a FITS data unit: each value big-endian, bit for bit, and on the way the
// range of the values and the checksum of the data unit, in one pass over the row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "export/fits_checksum.h"

namespace korimo::exporter {

// T: std::uint8_t (Typ 4), std::int16_t (Typ 9) or float (Typ 32 and 34).
template <typename T>
class TFitsRows {
public:
    // Puts count values from in (little-endian, as an OES file holds them) to out in big-endian
    // order. Rows are put in the order of the data unit, whole values at a time.
    void Put(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
        Pass<true>(in, out, count);
    }
    // The same without out: only the range and the checksum, for a header without its data.
    void Scan(const std::uint8_t* in, std::size_t count) { Pass<false>(in, nullptr, count); }

    // The smallest and largest value put. A NaN changes neither; when every value was a NaN
    // (or none was put), Lo > Hi.
    T Lo() const { return lo_; }
    T Hi() const { return hi_; }
    // DATASUM of the values put, the fill of the last block included (it is zeros).
    std::uint32_t Sum() const { return sum_.Sum(); }

private:
    template <bool kWrite>
    void Pass(const std::uint8_t* in, std::uint8_t* out, std::size_t count);

    static constexpr bool kInfinite = std::numeric_limits<T>::has_infinity;
    T lo_ = kInfinite ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
    T hi_ = kInfinite ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::lowest();
    TFitsChecksum sum_;
    std::size_t offset_ = 0;  // bytes put so far
};

}  // namespace korimo::exporter
