#include "inspect/histogram.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

// The usable range in ascending order, within +-kHistogramLimit.
TCuts Limited(const TCuts& range) {
    const TCuts usable = UsableCuts(range);
    const auto limit = [](double v) { return std::clamp(v, -kHistogramLimit, kHistogramLimit); };
    return {limit(std::min(usable.low, usable.high)), limit(std::max(usable.low, usable.high))};
}

// Bins of whole numbers for ranges within this of 0, where every sum of their edges is exact;
// beyond, whole numbers are too far apart to matter.
constexpr double kWholeRange = 0x1p52;

// Calls f(v, n) for the counted values v of values, n times each: for the integer types from their
// count of each value, for the floats from the pixels.
template <class F>
void ForEachCounted(const TOrderedValues& values, F f) {
    if (!values.Image().IsFloat()) {
        const std::vector<std::uint32_t>& counts = values.IntegerBins();
        for (std::size_t b = 0; b < counts.size(); ++b) {
            if (counts[b] != 0)
                f(static_cast<double>(values.FirstValue() + static_cast<std::int64_t>(b)),
                  std::int64_t{counts[b]});
        }
        return;
    }
    ForEachRowOf<float>(values.Image(), values.Rect(), [&](const float* row, std::size_t n, int) {
        for (std::size_t i = 0; i < n; ++i) {
            if (std::isfinite(row[i])) f(double{row[i]}, 1);
        }
    });
}

}  // namespace

TCuts HistogramRange(const TOrderedValues& values, const TCuts& cuts) {
    const TCuts c = Limited(cuts);
    if (values.Count() == 0) return c;
    const double smallest = values.Min();
    const double largest = values.Max();
    const double margin = c.high / 2 - c.low / 2;  // half the distance, which cannot overflow
    TCuts range{std::min(c.low, std::max(smallest, c.low - margin)),
                std::max(c.high, std::min(largest, c.high + margin))};
    if (c.low == c.high || largest < range.low || smallest > range.high) {
        range = {std::min(c.low, smallest), std::max(c.high, largest)};
    }
    return Limited(range);
}

THistogram ComputeHistogram(const TOrderedValues& values, TCuts range, int bins) {
    if (bins < 1) throw std::logic_error("ComputeHistogram: no bins");
    range = Limited(range);
    THistogram h;
    const double first = std::floor(range.low);
    const double last = std::floor(range.high);
    if (values.AllWhole() && std::fabs(first) < kWholeRange && std::fabs(last) < kWholeRange) {
        // Whole bins from a whole number on: [first + k width, first + (k + 1) width).
        const auto span = static_cast<std::int64_t>(last - first) + 1;
        const std::int64_t width = std::max<std::int64_t>(1, (span + bins - 1) / bins);
        const std::int64_t n = (span + width - 1) / width;
        h.low = first;
        h.binWidth = static_cast<double>(width);
        h.high = first + static_cast<double>(n * width);
        h.counts.assign(static_cast<std::size_t>(n), 0);
        ForEachCounted(values, [&](double v, std::int64_t count) {
            if (v < first) {
                h.below += count;
            } else if (v > last) {
                h.above += count;
            } else {
                // v - first is a whole number below 2^53: exact.
                const auto at = static_cast<std::int64_t>(v - first) / width;
                h.counts[static_cast<std::size_t>(at)] += count;
            }
        });
        return h;
    }
    if (range.low == range.high) {
        // One bin around the value, wide enough to be one at any magnitude.
        const double c = range.low;
        const double half = std::max(0.5, std::fabs(c) * 0x1p-41);
        h.low = c - half;
        h.high = c + half;
        bins = 1;
    } else {
        h.low = range.low;
        h.high = range.high;
    }
    h.binWidth = h.high / bins - h.low / bins;  // the difference may overflow, not this
    if (!(h.binWidth > 0)) {
        // A range of a few subnormal steps: one bin, whose width is the range's.
        bins = 1;
        h.binWidth = h.high - h.low;
    }
    h.counts.assign(static_cast<std::size_t>(bins), 0);
    const TCutPosition position({h.low, h.high});
    ForEachCounted(values, [&](double v, std::int64_t count) {
        if (v < h.low) {
            h.below += count;
        } else if (v > h.high) {
            h.above += count;
        } else {
            const double at = std::min(position(v) * bins, static_cast<double>(bins - 1));
            h.counts[static_cast<std::size_t>(at)] += count;
        }
    });
    return h;
}

}  // namespace korimo::inspect
