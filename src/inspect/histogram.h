// The histogram of the raw values that the image window shows beside the picture, with the cuts
// marked on it: equal bins over a range of raw values around the cuts.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/cuts.h"
#include "inspect/order_statistics.h"

namespace korimo::inspect {

struct THistogram {
    double low = 0;       // the left edge of the first bin
    double binWidth = 1;  // in raw units
    double high = 1;      // the right edge of the last bin, above low
    std::vector<std::int64_t> counts;
    std::int64_t below = 0;  // counted values left of the first bin
    std::int64_t above = 0;  // and right of the last
    double High() const { return high; }
};

// The ends of a histogram's range lie within this of 0, so that its width is a finite number.
inline constexpr double kHistogramLimit = 0x1p1022;  // half the largest double

// The range of raw values a histogram shows for cuts (any cuts, in any order, made usable by
// UsableCuts): the cuts and half their distance beyond each, but not beyond the smallest and the
// largest counted value where the cuts lie inside them. Where no counted value lies in that range
// (cuts beside all the values), and at equal cuts, the range reaches from the cuts over all the
// values, so the values are always shown. Without a counted value, the cuts alone. Both ends
// are limited to +-kHistogramLimit (a cut beyond lies outside the range); the range is of one
// value only for one value at equal cuts.
TCuts HistogramRange(const TOrderedValues& values, const TCuts& cuts);

// The histogram of the counted values of values (its image's rectangle) over range (any range,
// made usable and limited as above) in at most bins bins (bins >= 1, else std::logic_error).
// Whole numbers (the integer types, and float images whose counted values are all whole): bins
// of a whole number of values from a whole number on (a bin holds v with left <= v < left +
// binWidth), so that no bin holds one value more than its neighbour for want of alignment.
// Others: bins of (high - low) / bins, a value equal to high in the last bin. A range of one value
// gets one bin around it. The integer types are binned from the values' own count of each value,
// the floats by one pass over the pixels.
THistogram ComputeHistogram(const TOrderedValues& values, TCuts range, int bins);

}  // namespace korimo::inspect
