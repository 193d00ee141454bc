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
    std::vector<std::int64_t> counts;
    std::int64_t below = 0;  // counted values left of the first bin
    std::int64_t above = 0;  // and right of the last
    double High() const { return low + binWidth * static_cast<double>(counts.size()); }
};

// The range of raw values a histogram shows for cuts: the cuts and half their distance beyond
// each, but not beyond the smallest and the largest counted value where the cuts lie inside them.
// Cuts in any order; without a counted value, the cuts alone.
TCuts HistogramRange(const TOrderedValues& values, const TCuts& cuts);

// The histogram of the counted values of values (its image's rectangle) over range in at most
// bins bins (bins >= 1, else std::logic_error). Integer types: bins of a whole number of values
// from a whole number on (a bin holds v with left <= v < left + binWidth), made from the values'
// own count of each value without a pass over the pixels. Floats: bins of (high - low) / bins, a
// value equal to high in the last bin; one pass over the pixels. A range of one value gets one
// bin around it.
THistogram ComputeHistogram(const TOrderedValues& values, TCuts range, int bins);

}  // namespace korimo::inspect
