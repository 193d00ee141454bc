#include "inspect/histogram.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "inspect/pixel_rows.h"

namespace korimo::inspect {

TCuts HistogramRange(const TOrderedValues& values, const TCuts& cuts) {
    const double low = std::min(cuts.low, cuts.high);
    const double high = std::max(cuts.low, cuts.high);
    if (values.Count() == 0) return {low, high};
    const double margin = (high - low) / 2;
    return {std::min(low, std::max(values.Min(), low - margin)),
            std::max(high, std::min(values.Max(), high + margin))};
}

THistogram ComputeHistogram(const TOrderedValues& values, TCuts range, int bins) {
    if (bins < 1) throw std::logic_error("ComputeHistogram: no bins");
    if (range.low > range.high) std::swap(range.low, range.high);
    THistogram h;
    if (!values.Image().IsFloat()) {
        const auto first = static_cast<std::int64_t>(std::floor(range.low));
        const auto last = static_cast<std::int64_t>(std::floor(range.high));
        const std::int64_t span = last - first + 1;
        const std::int64_t width = std::max<std::int64_t>(1, (span + bins - 1) / bins);
        h.low = static_cast<double>(first);
        h.binWidth = static_cast<double>(width);
        h.counts.assign(static_cast<std::size_t>((span + width - 1) / width), 0);
        const std::vector<std::uint32_t>& counts = values.IntegerBins();
        for (std::size_t b = 0; b < counts.size(); ++b) {
            if (counts[b] == 0) continue;
            const std::int64_t v = values.FirstValue() + static_cast<std::int64_t>(b);
            if (v < first) {
                h.below += counts[b];
            } else if (v > last || (v - first) / width >= std::ssize(h.counts)) {
                h.above += counts[b];
            } else {
                h.counts[static_cast<std::size_t>((v - first) / width)] += counts[b];
            }
        }
        return h;
    }
    if (!(range.high > range.low)) {
        h.low = range.low - 0.5;
        h.binWidth = 1;
        bins = 1;
    } else {
        h.low = range.low;
        h.binWidth = (range.high - range.low) / bins;
    }
    h.counts.assign(static_cast<std::size_t>(bins), 0);
    const double low = h.low;
    const double scale = 1 / h.binWidth;
    const double high = h.low + h.binWidth * bins;
    ForEachRowOf<float>(values.Image(), values.Rect(), [&](const float* row, std::size_t n, int) {
        for (std::size_t i = 0; i < n; ++i) {
            const double v = row[i];
            if (!std::isfinite(v)) continue;
            if (v < low) {
                ++h.below;
            } else if (v > high) {
                ++h.above;
            } else {
                const auto b = std::min(static_cast<std::int64_t>((v - low) * scale),
                                        static_cast<std::int64_t>(bins - 1));
                ++h.counts[static_cast<std::size_t>(b)];
            }
        }
    });
    return h;
}

}  // namespace korimo::inspect
