#include "inspect/statistics.h"

#include <cmath>
#include <limits>

#include "inspect/cuts.h"
#include "inspect/order_statistics.h"
#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

// Sum and sum of squared deviations from a centre, in four lanes so that the additions of one
// row do not wait for each other.
struct TSums {
    double sum = 0;
    double squares = 0;
};

TSums FloatSums(const TRawImage& image, const TPixelRect& rect, double center) {
    double s[4] = {0, 0, 0, 0};
    double q[4] = {0, 0, 0, 0};
    ForEachRowOf<float>(image, rect, [&](const float* row, std::size_t n, int) {
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            for (int k = 0; k < 4; ++k) {
                const float v = row[i + static_cast<std::size_t>(k)];
                const double d = std::isfinite(v) ? double{v} - center : 0.0;
                s[k] += d;
                q[k] += d * d;
            }
        }
        for (; i < n; ++i) {
            if (!std::isfinite(row[i])) continue;
            const double d = double{row[i]} - center;
            s[0] += d;
            q[0] += d * d;
        }
    });
    return {(s[0] + s[1]) + (s[2] + s[3]), (q[0] + q[1]) + (q[2] + q[3])};
}

}  // namespace

TStatistics ComputeStatistics(const TRawImage& image, TPixelRect rect) {
    rect = image.Clip(rect.Ordered());
    const TOrderedValues values(image, rect);
    TStatistics st;
    st.count = values.Count();
    st.nonfinite = values.NonFinite();
    if (st.count == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        st.min = st.max = st.mean = st.median = st.stddev = st.mad_std = nan;
        st.zscale = {nan, nan};
        return st;
    }
    const auto n = static_cast<long double>(st.count);
    st.min = values.PairAt(0).first;
    st.max = values.PairAt(st.count - 1).first;
    st.median = values.Median();
    if (image.IsFloat()) {
        // About the median first, so that the squares do not lose the spread to a large mean;
        // then once more about the mean.
        const TSums around = FloatSums(image, rect, st.median);
        const long double mean = st.median + static_cast<long double>(around.sum) / n;
        st.mean = static_cast<double>(mean);
        const TSums spread = FloatSums(image, rect, st.mean);
        const long double m = static_cast<long double>(spread.sum) / n;
        st.stddev = static_cast<double>(
            std::sqrt(std::max(0.0L, static_cast<long double>(spread.squares) / n - m * m)));
    } else {
        // Exact sums over the values' bins, the squares about the mean in extended precision.
        const auto& bins = values.IntegerBins();
        std::int64_t sum = 0;
        for (std::size_t b = 0; b < bins.size(); ++b)
            sum += std::int64_t{bins[b]} * (values.FirstValue() + static_cast<std::int64_t>(b));
        const long double mean = static_cast<long double>(sum) / n;
        long double squares = 0;
        for (std::size_t b = 0; b < bins.size(); ++b) {
            if (bins[b] == 0) continue;
            const long double d = values.FirstValue() + static_cast<long double>(b) - mean;
            squares += bins[b] * d * d;
        }
        st.mean = static_cast<double>(mean);
        st.stddev = static_cast<double>(std::sqrt(squares / n));
    }
    st.mad_std = kMadToSigma * values.MedianAbsoluteDeviation(st.median);
    const TCuts z = ZScaleCuts(image, rect);
    st.zscale = {z.low, z.high};
    return st;
}

}  // namespace korimo::inspect
