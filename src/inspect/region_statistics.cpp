/*
 * Computes count, extremes, mean, spread, median, scaled median absolute deviation and z-scale
 * over the pixels of a mask. ComputeMaskStatistics chooses the method by pixel type: the integer
 * one works from a histogram and reads the image a second time for the z-scale, the float one
 * gathers the finite values and must take the z-scale before it reorders them for the median. Both
 * reach the pixels through ForEachSpan and use RanksOfBins to find middle ranks.
 * ComputeRegionsStatistics applies this to each mask of IncludedRegionMasks.
 */
#include "inspect/region_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "inspect/cuts.h"
#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

// Calls f(row, n) for each span of mask clipped to the image, row pointing at its first value.
template <class T, class F>
void ForEachSpan(const TRawImage& image, const TRegionMask& mask, F&& f) {
    const T* values = image.Values<T>();
    const auto width = static_cast<std::size_t>(image.Width());
    for (const TPixelSpan& s : mask.spans) {
        if (s.y < 1 || s.y > image.Height()) continue;
        const int x0 = std::max(s.x0, 1), x1 = std::min(s.x1, image.Width());
        if (x0 > x1) continue;
        // Spans count rows and columns from 1: in an image 100 wide, y = 3 and x0 = 5 start at
        // value 204. The size_t arithmetic keeps large images from overflowing int.
        f(values + static_cast<std::size_t>(s.y - 1) * width + static_cast<std::size_t>(x0 - 1),
          static_cast<std::size_t>(x1 - x0 + 1));
    }
}

// The z-scale's sample of count values given in pixel order by a visit: numbers 0, stride, ...
template <class Visit>
TCuts ZScaleOfCounted(std::int64_t count, Visit visit) {
    const TZScaleParameters p;
    // Rounded down, so the strided values can outnumber the sample, and wanted caps them. If
    // nSamples were 1000, 2500 values would give stride 2 and 1250 candidates, of which the first
    // 1000 are taken.
    const auto stride = static_cast<std::int64_t>(
        std::max(1.0, static_cast<double>(count) / static_cast<double>(p.nSamples)));
    const std::int64_t wanted = std::min<std::int64_t>((count + stride - 1) / stride, p.nSamples);
    std::vector<double> sample;
    sample.reserve(static_cast<std::size_t>(wanted));
    std::int64_t skip = 0;
    visit([&](double v) {
        if (std::ssize(sample) >= wanted) return;
        // With stride 3, skip runs 0, 2, 1, 0, and values 0 and 3 are taken.
        if (skip-- == 0) {
            sample.push_back(v);
            skip = stride - 1;
        }
    });
    return ZScaleOfSample(std::move(sample), p);
}

// The values of ranks k and k + 1 of a histogram whose bin b holds the value first + b.
std::pair<double, double> RanksOfBins(const std::vector<std::int64_t>& bins, std::int64_t k,
                                      double first, double step) {
    // The total of bins must exceed k, or the search runs past the end. With bins {2, 0, 1} and k
    // = 1, rank 1 is in bin 0 and rank 2 in bin 2, past the empty one. If there is no rank k + 1,
    // b stays at a.
    std::int64_t below = 0;
    std::size_t a = 0;
    while (below + bins[a] <= k) below += bins[a++];
    std::size_t b = a;
    if (below + bins[a] <= k + 1) {
        std::size_t next = a + 1;
        while (next < bins.size() && bins[next] == 0) ++next;
        if (next < bins.size()) b = next;
    }
    return {first + step * static_cast<double>(a), first + step * static_cast<double>(b)};
}

template <class T>
TStatistics IntegerStatistics(const TRawImage& image, const TRegionMask& mask) {
    constexpr int kFirst = std::numeric_limits<T>::min();
    constexpr std::size_t kBins = std::size_t{1} << (8 * sizeof(T));
    std::vector<std::int64_t> bins(kBins, 0);
    std::int64_t count = 0;
    ForEachSpan<T>(image, mask, [&](const T* row, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) ++bins[static_cast<std::size_t>(row[i] - kFirst)];
        count += static_cast<std::int64_t>(n);
    });
    TStatistics st;
    st.count = count;
    if (count == 0) return st;
    std::int64_t sum = 0;
    std::size_t lowest = kBins, highest = 0;
    for (std::size_t b = 0; b < kBins; ++b) {
        if (bins[b] == 0) continue;
        lowest = std::min(lowest, b);
        highest = b;
        sum += bins[b] * (kFirst + static_cast<std::int64_t>(b));
    }
    st.min = kFirst + static_cast<double>(lowest);
    st.max = kFirst + static_cast<double>(highest);
    const long double mean = static_cast<long double>(sum) / count;
    st.mean = static_cast<double>(mean);
    // For 4 values k is 1 and the median averages ranks 1 and 2; for 5 values k is 2 and only that
    // rank counts.
    const std::int64_t k = (count - 1) / 2;
    const auto [a, b] = RanksOfBins(bins, k, kFirst, 1);
    st.median = count % 2 == 1 ? a : (a + b) / 2;
    // |v - median| doubled is a whole number: its histogram folds out of the values' one.
    const auto twiceMedian = static_cast<std::int64_t>(std::llround(2 * st.median));
    // No doubled deviation exceeds 2 * (kBins - 1), so each index fits. For 1, 2, 4, 9 the doubled
    // median is 6 and the doubled deviations are 4, 2, 2, 12; ranks 1 and 2 are 2 and 4, and the
    // step of 0.5 turns them into 1 and 2.
    std::vector<std::int64_t> twice(2 * kBins + 2, 0);
    long double squares = 0;
    for (std::size_t bin = 0; bin < kBins; ++bin) {
        if (bins[bin] == 0) continue;
        const std::int64_t v = kFirst + static_cast<std::int64_t>(bin);
        const std::int64_t d = 2 * v - twiceMedian;
        twice[static_cast<std::size_t>(d < 0 ? -d : d)] += bins[bin];
        const long double e = static_cast<long double>(v) - mean;
        squares += bins[bin] * e * e;
    }
    st.stddev = static_cast<double>(std::sqrt(squares / count));
    const auto [da, db] = RanksOfBins(twice, k, 0, 0.5);
    st.mad_std = kMadToSigma * (count % 2 == 1 ? da : (da + db) / 2);
    const TCuts z = ZScaleOfCounted(count, [&](auto take) {
        ForEachSpan<T>(image, mask, [&](const T* row, std::size_t n) {
            for (std::size_t i = 0; i < n; ++i) take(static_cast<double>(row[i]));
        });
    });
    st.zscale = {z.low, z.high};
    return st;
}

// A key whose unsigned order is the order of the float values.
inline std::uint32_t OrderKey(float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    // Negative floats grow in bits as they fall in value, so all bits are inverted; the others get
    // the top bit and sort above them: -1 becomes 0x407FFFFF, 1 becomes 0xBF800000.
    return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}

TStatistics FloatStatistics(const TRawImage& image, const TRegionMask& mask) {
    std::vector<float> values;
    std::int64_t nonFinite = 0;
    ForEachSpan<float>(image, mask, [&](const float* row, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            // NaN and infinities are only counted; a NaN would break the ordering that nth_element
            // relies on.
            if (std::isfinite(row[i])) {
                values.push_back(row[i]);
            } else {
                ++nonFinite;
            }
        }
    });
    TStatistics st;
    st.nonfinite = nonFinite;
    st.count = std::ssize(values);
    if (values.empty()) return st;
    const std::int64_t count = st.count;
    // The z-scale first, while the values stand in pixel order.
    const TCuts z = ZScaleOfCounted(count, [&](auto take) {
        for (const float v : values) take(double{v});
    });
    st.zscale = {z.low, z.high};
    // The sums about the first value, so that they keep the digits of a small spread on a large
    // level.
    const double centre = values.front();
    double sum = 0;
    float lowest = values.front(), highest = values.front();
    for (const float v : values) {
        sum += double{v} - centre;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    st.min = lowest;
    st.max = highest;
    st.mean = centre + sum / static_cast<double>(count);
    double squares = 0;
    for (const float v : values) squares += (double{v} - st.mean) * (double{v} - st.mean);
    st.stddev = std::sqrt(squares / static_cast<double>(count));

    const std::int64_t k = (count - 1) / 2;
    const auto at = values.begin() + k;
    // After this everything behind at is no smaller than *at, so rank k + 1 is the minimum of that
    // tail. The tail is empty only for a single value.
    std::nth_element(values.begin(), at, values.end());
    const double a = *at;
    const double b = k + 1 < count ? *std::min_element(at + 1, values.end()) : a;
    st.median = count % 2 == 1 ? a : (a + b) / 2;

    // The deviations |v - median| (doubles) by the buckets of their float rounding, which keeps
    // their order; ranks k and k + 1 then lie among the deviations of one or two buckets.
    const double m = st.median;
    std::vector<std::int64_t> buckets(65536, 0);
    for (const float v : values)
        ++buckets[OrderKey(static_cast<float>(std::fabs(double{v} - m))) >> 16];
    const auto [first, second] = RanksOfBins(buckets, k, 0, 1);
    std::int64_t below = 0;
    for (std::size_t bucket = 0; bucket < static_cast<std::size_t>(first); ++bucket)
        below += buckets[bucket];
    std::vector<double> candidates;
    // The deviations are computed again instead of being stored, and only those in the one or two
    // chosen buckets are kept. As below counts those in earlier buckets, rank k overall is rank k
    // - below here.
    for (const float v : values) {
        const double d = std::fabs(double{v} - m);
        const double bucket = OrderKey(static_cast<float>(d)) >> 16;
        if (bucket == first || bucket == second) candidates.push_back(d);
    }
    const auto cat = candidates.begin() + (k - below);
    std::nth_element(candidates.begin(), cat, candidates.end());
    const double da = *cat;
    const double db =
        cat + 1 != candidates.end() ? *std::min_element(cat + 1, candidates.end()) : da;
    st.mad_std = kMadToSigma * (count % 2 == 1 ? da : (da + db) / 2);
    return st;
}

}  // namespace

TStatistics ComputeMaskStatistics(const TRawImage& image, const TRegionMask& mask) {
    TStatistics st;
    switch (image.Typ()) {
        // Types 4 and 9 are read as unsigned 8-bit and signed 16-bit; any other is read as float,
        // so a further integer type needs its own case.
        case 4:
            st = IntegerStatistics<std::uint8_t>(image, mask);
            break;
        case 9:
            st = IntegerStatistics<std::int16_t>(image, mask);
            break;
        default:
            st = FloatStatistics(image, mask);
            break;
    }
    // Only the counts are kept; the other fields become NaN so that an empty mask does not pass
    // for zeros.
    if (st.count == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        st.min = st.max = st.mean = st.median = st.stddev = st.mad_std = nan;
        st.zscale = {nan, nan};
    }
    return st;
}

std::vector<TRegionStatistics> ComputeRegionsStatistics(const TRawImage& image,
                                                        const std::vector<TRegion>& regions) {
    std::vector<TRegionStatistics> out;
    // Excluded regions and marks have no entry, so a position in out can differ from the index in
    // regions; m.region carries the latter.
    for (const TIncludedMask& m : IncludedRegionMasks(regions, image.Width(), image.Height()))
        out.push_back({m.region, ComputeMaskStatistics(image, m.mask)});
    return out;
}

}  // namespace korimo::inspect
