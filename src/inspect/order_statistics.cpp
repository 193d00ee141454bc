#include "inspect/order_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

constexpr std::size_t kBuckets = 65536;

// A key whose unsigned order is the order of the float values (negative values reversed).
inline std::uint32_t OrderKey(float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    return (u & 0x80000000u) != 0 ? ~u : (u | 0x80000000u);
}
inline std::uint32_t Bucket(float v) {
    return OrderKey(v) >> 16;
}

#if defined(__SSE2__)
// Four floats at once: all ones in the lanes of values that are infinite or not a number.
inline __m128i NonFiniteLanes(__m128 v) {
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(v), exponent), exponent);
}

// OrderKey of four floats.
inline __m128i OrderKeys(__m128 v) {
    const __m128i bits = _mm_castps_si128(v);
    const __m128i sign = _mm_srai_epi32(bits, 31);
    return _mm_xor_si128(bits, _mm_or_si128(sign, _mm_set1_epi32(static_cast<int>(0x80000000u))));
}
#endif

// The bins of the integer types: the value of bin 0 and the number of bins.
template <class T>
constexpr int kFirstValue = std::numeric_limits<T>::min();
template <class T>
constexpr std::size_t kIntegerBins = std::size_t{1} << (8 * sizeof(T));

// The bin of rank k in a histogram of total count, and of rank k + 1.
std::pair<std::size_t, std::size_t> BinsOfRanks(const std::vector<std::uint32_t>& bins,
                                                std::int64_t k) {
    std::int64_t below = 0;
    std::size_t first = 0;
    while (below + bins[first] <= k) below += bins[first++];
    std::size_t second = first;
    if (below + bins[first] <= k + 1) {
        // Rank k + 1 lies in a later bin (or does not exist: then it stays at first).
        std::size_t next = first + 1;
        while (next < bins.size() && bins[next] == 0) ++next;
        if (next < bins.size()) second = next;
    }
    return {first, second};
}

// A key whose unsigned order is the order of the double values (negative values reversed), and
// the value of a key.
inline std::uint64_t OrderKey64(double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t negative = 0 - (u >> 63);  // all ones for a negative value
    return u ^ (negative | (std::uint64_t{1} << 63));
}
// No key: more than any key of a number (it would be a not-a-number's).
constexpr std::uint64_t kNoKey = ~std::uint64_t{0};
inline double ValueOfKey64(std::uint64_t key) {
    return std::bit_cast<double>((key >> 63) != 0 ? (key & ~(std::uint64_t{1} << 63)) : ~key);
}
inline float ValueOfKey(std::uint32_t key) {
    return std::bit_cast<float>((key & 0x80000000u) != 0 ? (key & 0x7FFFFFFFu) : ~key);
}

// The values of ranks k and k + 1 among the transformed finite values d = transform(v) of the
// rectangle, given bins, their count by Bucket(float(d)). The bucket of rank k is narrowed pass
// by pass to a range of the doubles' order keys: each pass counts the values of the range in
// 65536 equal parts of it, and the part of the rank becomes the range, until the range holds a
// single value or at most listLimit values, which are listed and sorted. Memory stays bounded
// whatever the values (an image of one value makes a bucket of all its pixels); the passes are as
// many as the range needs, at most five, and one for an image of one value.
template <class Transform>
std::pair<double, double> SelectFromBuckets(const TRawImage& image, const TPixelRect& rect,
                                            const std::vector<std::uint32_t>& bins, std::int64_t k,
                                            std::int64_t listLimit, Transform transform) {
    const std::pair<std::size_t, std::size_t> ranks = BinsOfRanks(bins, k);
    const auto bucket = static_cast<std::uint32_t>(ranks.first);
    std::int64_t below = 0;
    for (std::size_t b = 0; b < bucket; ++b) below += bins[b];
    // The range of keys: around the doubles whose float rounding lies in the bucket, from the
    // float before its first to the float after its last (its members are also tested by their
    // bucket, so the range may be wider than they).
    const auto keyOfFloatKey = [](std::int64_t floatKey, std::uint64_t beyond) {
        if (floatKey < 0 || floatKey > 0xFFFFFFFF) return beyond;
        const float f = ValueOfKey(static_cast<std::uint32_t>(floatKey));
        return std::isnan(f) ? beyond : OrderKey64(f);
    };
    std::uint64_t low = keyOfFloatKey(std::int64_t{bucket} * 65536 - 1, 0);
    std::uint64_t high = keyOfFloatKey(std::int64_t{bucket} * 65536 + 65536, ~std::uint64_t{0});
    std::int64_t n = bins[bucket];  // values in the range
    std::int64_t r = k - below;     // rank k's rank among them
    for (;;) {
        // One pass: the values in the range (counted in 65536 parts, or listed), their smallest
        // and largest key, and the smallest key above the range (rank k + 1 when it lies there).
        const bool list = n <= listLimit;
        const int shift = std::max(0, static_cast<int>(std::bit_width(high - low)) - 16);
        struct TPart {
            std::vector<std::uint32_t> counts;
            std::vector<double> listed;
            std::uint64_t least = kNoKey, most = 0, above = kNoKey;
        } parts[2];
        ForTwoHalves(rect, [&](const TPixelRect& half, int p) {
            TPart& part = parts[p];
            if (!list) part.counts.assign(kBuckets, 0);
            // Locals per row, which the loop keeps in registers, merged after it.
            const std::uint64_t from = low, span = high - low;
            ForEachRowOf<float>(image, half, [&](const float* row, std::size_t count, int) {
                std::uint64_t least = kNoKey, most = 0, above = kNoKey;
                for (std::size_t i = 0; i < count; ++i) {
                    if (!std::isfinite(row[i])) continue;
                    const double d = transform(row[i]);
                    const std::uint64_t key = OrderKey64(d);
                    // Most values lie outside the range: no branch on which side.
                    above = std::min(above, key - from > span && key > from ? key : kNoKey);
                    if (key - from > span) continue;
                    const std::uint32_t b = Bucket(static_cast<float>(d));
                    if (b != bucket) {
                        // In the range's keys but a neighbouring bucket's: before or after.
                        if (b > bucket) above = std::min(above, key);
                        continue;
                    }
                    least = std::min(least, key);
                    most = std::max(most, key);
                    if (list) {
                        part.listed.push_back(d);
                    } else {
                        ++part.counts[static_cast<std::size_t>((key - from) >> shift)];
                    }
                }
                part.least = std::min(part.least, least);
                part.most = std::max(part.most, most);
                part.above = std::min(part.above, above);
            });
        });
        const std::uint64_t least = std::min(parts[0].least, parts[1].least);
        const std::uint64_t most = std::max(parts[0].most, parts[1].most);
        const std::uint64_t above = std::min(parts[0].above, parts[1].above);
        // Rank k + 1 after the range: the next value, or none (rank k is the last).
        const auto next = [&](double a) { return above != kNoKey ? ValueOfKey64(above) : a; };
        if (least == most) {
            // All values of the range are one.
            const double a = ValueOfKey64(least);
            return {a, r + 1 < n ? a : next(a)};
        }
        if (list) {
            std::vector<double>& listed = parts[0].listed;
            listed.insert(listed.end(), parts[1].listed.begin(), parts[1].listed.end());
            const auto at = listed.begin() + static_cast<std::ptrdiff_t>(r);
            std::nth_element(listed.begin(), at, listed.end());
            const double a = *at;
            return {a, r + 1 < n ? *std::min_element(at + 1, listed.end()) : next(a)};
        }
        // The part of rank r becomes the range.
        std::vector<std::uint32_t>& counts = parts[0].counts;
        for (std::size_t b = 0; b < kBuckets; ++b) counts[b] += parts[1].counts[b];
        std::size_t part = 0;
        while (counts[part] <= r) r -= counts[part++];
        n = counts[part];
        const std::uint64_t from = low + (static_cast<std::uint64_t>(part) << shift);
        const std::uint64_t to = std::min(high, from + ((std::uint64_t{1} << shift) - 1));
        low = std::max(from, least);
        high = std::min(to, most);
    }
}

// The values of ranks k and k + 1 among the finite values of the rectangle, by the keys
// themselves: the bucket of rank k is counted again by the low 16 bits of its keys, which
// settles the value exactly (a key is its float), with no list of candidates.
std::pair<double, double> SelectValues(const TRawImage& image, const TPixelRect& rect,
                                       const std::vector<std::uint32_t>& bins, std::int64_t k) {
    // Plain names, not a structured binding: the lambdas below capture them.
    const std::pair<std::size_t, std::size_t> ranks = BinsOfRanks(bins, k);
    const std::size_t first = ranks.first;
    const std::size_t second = ranks.second;
    std::int64_t below = 0;
    for (std::size_t b = 0; b < first; ++b) below += bins[b];
    std::vector<std::uint32_t> lows[2];
    std::uint32_t secondKeys[2] = {~0u, ~0u};  // the smallest key of bucket second
    ForTwoHalves(rect, [&](const TPixelRect& half, int part) {
        std::vector<std::uint32_t>& low = lows[part];
        low.assign(kBuckets, 0);
        std::uint32_t secondKey = ~0u;
        ForEachRowOf<float>(image, half, [&](const float* row, std::size_t n, int) {
            for (std::size_t i = 0; i < n; ++i) {
                if (!std::isfinite(row[i])) continue;
                const std::uint32_t key = OrderKey(row[i]);
                const std::uint32_t bucket = key >> 16;
                if (bucket == first) {
                    ++low[key & 0xFFFFu];
                } else if (bucket == second) {
                    secondKey = std::min(secondKey, key);
                }
            }
        });
        secondKeys[part] = secondKey;
    });
    std::vector<std::uint32_t>& low = lows[0];
    for (std::size_t b = 0; b < kBuckets; ++b) low[b] += lows[1][b];
    const std::uint32_t secondKey = std::min(secondKeys[0], secondKeys[1]);
    const auto value = [](std::uint32_t key) { return double{ValueOfKey(key)}; };
    const auto [a, b] = BinsOfRanks(low, k - below);
    const auto keyA = static_cast<std::uint32_t>(first << 16 | a);
    if (b != a || k - below + 1 < static_cast<std::int64_t>(bins[first])) {
        return {value(keyA), value(static_cast<std::uint32_t>(first << 16 | b))};
    }
    // Rank k + 1 lies in the next bucket in use, or does not exist.
    return {value(keyA), second != first ? value(secondKey) : value(keyA)};
}

}  // namespace

double NumpyLerp(double a, double b, double t) {
    const double diff = b - a;
    return t >= 0.5 ? b - diff * (1 - t) : a + diff * t;
}

TOrderedValues::TOrderedValues(const TRawImage& image, TPixelRect rect)
    : image_(image), rect_(image.Clip(rect)) {
    image.Visit([&](const auto* values) {
        using T = std::remove_cvref_t<decltype(*values)>;
        if constexpr (std::is_floating_point_v<T>) {
            // The sums about the first finite value, so that they keep the digits of a small
            // spread on a large level.
            double center = 0;
            bool centred = false;
            ForEachRowOf<float>(image, rect_, [&](const float* row, std::size_t n, int) {
                for (std::size_t i = 0; i < n && !centred; ++i) {
                    centred = std::isfinite(row[i]);
                    center = row[i];
                }
            });
            // Per half of the rows: two histograms, two sets of extremes and sums, so that
            // neighbouring values do not wait for each other.
            struct TPart {
                std::vector<std::uint32_t> bins[2];
                std::uint32_t lowKey[2] = {~0u, ~0u}, highKey[2] = {0, 0};
                double sum[2] = {0, 0};
                std::int64_t counted = 0;
                bool whole = true;
            } parts[2];
            ForTwoHalves(rect_, [&](const TPixelRect& half, int p) {
                TPart& part = parts[p];
                part.bins[0].assign(kBuckets, 0);
                part.bins[1].assign(kBuckets, 0);
                // Locals, which the loop keeps in registers.
                std::uint32_t* even = part.bins[0].data();
                std::uint32_t* odd = part.bins[1].data();
                std::uint32_t low0 = ~0u, low1 = ~0u, high0 = 0, high1 = 0;
                double sum0 = 0, sum1 = 0;
                std::int64_t counted = 0;
                bool whole = true;
                const auto add = [&](float v, std::uint32_t* bins, std::uint32_t& low,
                                     std::uint32_t& high, double& sum) {
                    const std::uint32_t key = OrderKey(v);
                    ++bins[key >> 16];
                    low = std::min(low, key);
                    high = std::max(high, key);
                    sum += double{v} - center;
                    whole = whole && std::trunc(v) == v;
                    ++counted;
                };
#if defined(__SSE2__)
                // Four values a step where all four are finite: their keys, extremes (as signed
                // numbers with the top bit turned, which orders them as the keys) and sums.
                const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
                __m128i lowLanes = _mm_set1_epi32(0x7FFFFFFF);
                __m128i highLanes = _mm_set1_epi32(static_cast<int>(0x80000000u));
                __m128d sumLow = _mm_setzero_pd(), sumHigh = _mm_setzero_pd();
                const __m128d centre = _mm_set1_pd(center);
                alignas(16) std::uint32_t keys[4];
                // Whole numbers: those that survive the cut to an integer, and every value of
                // 2^23 or more (which the cut cannot hold from 2^31 on).
                const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
                const __m128 allWhole = _mm_set1_ps(8388608.0f);
                __m128 wholeLanes = _mm_castsi128_ps(_mm_set1_epi32(-1));
#endif
                ForEachRowOf<float>(image, half, [&](const float* row, std::size_t n, int) {
                    std::size_t i = 0;
#if defined(__SSE2__)
                    for (; i + 4 <= n; i += 4) {
                        const __m128 v = _mm_loadu_ps(row + i);
                        if (_mm_movemask_epi8(NonFiniteLanes(v)) != 0) {
                            for (std::size_t j = i; j < i + 4; ++j) {
                                if (std::isfinite(row[j])) add(row[j], even, low0, high0, sum0);
                            }
                            continue;
                        }
                        const __m128i key = OrderKeys(v);
                        _mm_store_si128(reinterpret_cast<__m128i*>(keys), key);
                        ++even[keys[0] >> 16];
                        ++odd[keys[1] >> 16];
                        ++even[keys[2] >> 16];
                        ++odd[keys[3] >> 16];
                        const __m128i turned = _mm_xor_si128(key, flip);
                        const __m128i below = _mm_cmplt_epi32(turned, lowLanes);
                        lowLanes = _mm_or_si128(_mm_and_si128(below, turned),
                                                _mm_andnot_si128(below, lowLanes));
                        const __m128i above = _mm_cmpgt_epi32(turned, highLanes);
                        highLanes = _mm_or_si128(_mm_and_si128(above, turned),
                                                 _mm_andnot_si128(above, highLanes));
                        sumLow = _mm_add_pd(sumLow, _mm_sub_pd(_mm_cvtps_pd(v), centre));
                        sumHigh = _mm_add_pd(sumHigh,
                                             _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), centre));
                        const __m128 cut = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
                        wholeLanes =
                            _mm_and_ps(wholeLanes,
                                       _mm_or_ps(_mm_cmpeq_ps(cut, v),
                                                 _mm_cmpge_ps(_mm_and_ps(v, magnitude), allWhole)));
                        counted += 4;
                    }
#endif
                    for (; i + 2 <= n; i += 2) {
                        if (std::isfinite(row[i])) add(row[i], even, low0, high0, sum0);
                        if (std::isfinite(row[i + 1])) add(row[i + 1], odd, low1, high1, sum1);
                    }
                    if (i < n && std::isfinite(row[i])) add(row[i], even, low0, high0, sum0);
                });
#if defined(__SSE2__)
                alignas(16) std::uint32_t lanes[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(lowLanes, flip));
                for (const std::uint32_t k : lanes) low1 = std::min(low1, k);
                _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(highLanes, flip));
                for (const std::uint32_t k : lanes) high1 = std::max(high1, k);
                alignas(16) double sums[2];
                _mm_store_pd(sums, _mm_add_pd(sumLow, sumHigh));
                sum1 += sums[0] + sums[1];
                whole = whole && _mm_movemask_ps(wholeLanes) == 0xF;
#endif
                part.lowKey[0] = low0;
                part.lowKey[1] = low1;
                part.highKey[0] = high0;
                part.highKey[1] = high1;
                part.sum[0] = sum0;
                part.sum[1] = sum1;
                part.counted = counted;
                part.whole = whole;
            });
            bins_.assign(kBuckets, 0);
            std::uint32_t lowest = ~0u, highest = 0;
            double sum = 0;
            std::int64_t counted = 0;
            for (const TPart& part : parts) {
                for (int lane = 0; lane < 2; ++lane) {
                    for (std::size_t b = 0; b < kBuckets; ++b) bins_[b] += part.bins[lane][b];
                    lowest = std::min(lowest, part.lowKey[lane]);
                    highest = std::max(highest, part.highKey[lane]);
                    sum += part.sum[lane];
                }
                counted += part.counted;
                allWhole_ = allWhole_ && part.whole;
            }
            count_ = counted;
            nonFinite_ = rect_.Pixels() - counted;
            if (counted > 0) {
                min_ = ValueOfKey(lowest);
                max_ = ValueOfKey(highest);
                mean_ = center + sum / static_cast<double>(counted);
            }
        } else {
            // Per half of the rows four histograms, so that runs of one value (a flat sky) do
            // not make each count wait for the one before.
            constexpr std::size_t kBins = kIntegerBins<T>;
            std::vector<std::uint32_t> four[2];
            ForTwoHalves(rect_, [&](const TPixelRect& half, int p) {
                std::vector<std::uint32_t>& h = four[p];
                h.assign(4 * kBins, 0);
                ForEachRowOf<T>(image, half, [&](const T* row, std::size_t n, int) {
                    std::size_t i = 0;
                    for (; i + 4 <= n; i += 4) {
                        ++h[static_cast<std::size_t>(row[i] - kFirstValue<T>)];
                        ++h[kBins + static_cast<std::size_t>(row[i + 1] - kFirstValue<T>)];
                        ++h[2 * kBins + static_cast<std::size_t>(row[i + 2] - kFirstValue<T>)];
                        ++h[3 * kBins + static_cast<std::size_t>(row[i + 3] - kFirstValue<T>)];
                    }
                    for (; i < n; ++i) ++h[static_cast<std::size_t>(row[i] - kFirstValue<T>)];
                });
            });
            bins_.assign(kBins, 0);
            for (const auto& h : four) {
                for (std::size_t b = 0; b < kBins; ++b)
                    bins_[b] += h[b] + h[kBins + b] + h[2 * kBins + b] + h[3 * kBins + b];
            }
            count_ = rect_.Pixels();
            std::int64_t sum = 0;
            std::size_t first = bins_.size(), last = 0;
            for (std::size_t b = 0; b < bins_.size(); ++b) {
                if (bins_[b] == 0) continue;
                first = std::min(first, b);
                last = b;
                sum += std::int64_t{bins_[b]} * (kFirstValue<T> + static_cast<std::int64_t>(b));
            }
            if (count_ > 0) {
                min_ = double(kFirstValue<T> + static_cast<int>(first));
                max_ = double(kFirstValue<T> + static_cast<int>(last));
                mean_ = static_cast<double>(static_cast<long double>(sum) / count_);
            }
        }
        return 0;
    });
    if (count_ == 0) min_ = max_ = mean_ = std::numeric_limits<double>::quiet_NaN();
}

std::pair<double, double> TOrderedValues::PairAt(std::int64_t k) const {
    if (k < 0 || k >= count_) throw std::logic_error("TOrderedValues::PairAt: rank out of range");
    if (image_.IsFloat()) {
        if (k == count_ - 1) return {max_, max_};
        return SelectValues(image_, rect_, bins_, k);
    }
    const int first = FirstValue();
    const auto [a, b] = BinsOfRanks(bins_, k);
    return {double(first + static_cast<int>(a)), double(first + static_cast<int>(b))};
}

const std::vector<std::uint32_t>& TOrderedValues::IntegerBins() const {
    static const std::vector<std::uint32_t> none;
    return image_.IsFloat() ? none : bins_;
}

int TOrderedValues::FirstValue() const {
    return image_.Typ() == 4 ? 0 : std::numeric_limits<std::int16_t>::min();
}

double TOrderedValues::Percentile(double q) const {
    if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();
    // numpy: the virtual index n q + (1 - q) - 1 = q (n - 1), with q in 0..1.
    const double quantile = q / 100;
    const auto n = static_cast<double>(count_);
    const double index = n * quantile + (1 + quantile * -1) - 1;
    const double below = std::floor(index);
    const auto k = std::clamp(static_cast<std::int64_t>(below), std::int64_t{0}, count_ - 1);
    const auto [a, b] = PairAt(k);
    const double t = index >= static_cast<double>(count_ - 1) ? 0 : index - below;
    return NumpyLerp(a, b, t);
}

double TOrderedValues::Median() const {
    if (count_ == 0) return std::numeric_limits<double>::quiet_NaN();
    const auto [a, b] = PairAt((count_ - 1) / 2);
    return count_ % 2 == 1 ? a : (a + b) / 2;
}

TOrderedValues::TSpread TOrderedValues::Spread(double center, std::int64_t listLimit) const {
    if (count_ == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    const std::int64_t k = (count_ - 1) / 2;
    const auto n = static_cast<long double>(count_);
    std::pair<double, double> pair;
    long double variance = 0;
    if (image_.IsFloat()) {
        // The deviations' buckets by the key of their float rounding, which keeps their order;
        // the squares about the mean in the same pass, in four lanes.
        // Per half of the rows two histograms and two sums, merged after.
        std::vector<std::uint32_t> bins[2][2];
        double squares[2][2] = {{0, 0}, {0, 0}};
        ForTwoHalves(rect_, [&](const TPixelRect& half, int p) {
            bins[p][0].assign(kBuckets, 0);
            bins[p][1].assign(kBuckets, 0);
            // Locals, which the loop keeps in registers.
            std::uint32_t* even = bins[p][0].data();
            std::uint32_t* odd = bins[p][1].data();
            const double mean = mean_;
            double squares0 = 0, squares1 = 0;
#if defined(__SSE2__)
            // Four values a step where all four are finite: their deviations' keys and the
            // squares, in double precision as below.
            const __m128d centre = _mm_set1_pd(center);
            const __m128d meanLanes = _mm_set1_pd(mean);
            const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFll));
            __m128d squaresLow = _mm_setzero_pd(), squaresHigh = _mm_setzero_pd();
            alignas(16) std::uint32_t keys[4];
#endif
            ForEachRowOf<float>(image_, half, [&](const float* row, std::size_t count, int) {
                std::size_t i = 0;
#if defined(__SSE2__)
                for (; i + 4 <= count; i += 4) {
                    const __m128 v = _mm_loadu_ps(row + i);
                    if (_mm_movemask_epi8(NonFiniteLanes(v)) != 0) break;
                    const __m128d low = _mm_cvtps_pd(v);
                    const __m128d high = _mm_cvtps_pd(_mm_movehl_ps(v, v));
                    const __m128 deviation = _mm_movelh_ps(
                        _mm_cvtpd_ps(_mm_and_pd(_mm_sub_pd(low, centre), magnitude)),
                        _mm_cvtpd_ps(_mm_and_pd(_mm_sub_pd(high, centre), magnitude)));
                    _mm_store_si128(reinterpret_cast<__m128i*>(keys), OrderKeys(deviation));
                    ++even[keys[0] >> 16];
                    ++odd[keys[1] >> 16];
                    ++even[keys[2] >> 16];
                    ++odd[keys[3] >> 16];
                    const __m128d dl = _mm_sub_pd(low, meanLanes);
                    const __m128d dh = _mm_sub_pd(high, meanLanes);
                    squaresLow = _mm_add_pd(squaresLow, _mm_mul_pd(dl, dl));
                    squaresHigh = _mm_add_pd(squaresHigh, _mm_mul_pd(dh, dh));
                }
#endif
                for (; i + 2 <= count; i += 2) {
                    const float a = row[i], b = row[i + 1];
                    if (std::isfinite(a)) {
                        ++even[Bucket(static_cast<float>(std::fabs(a - center)))];
                        squares0 += (a - mean) * (a - mean);
                    }
                    if (std::isfinite(b)) {
                        ++odd[Bucket(static_cast<float>(std::fabs(b - center)))];
                        squares1 += (b - mean) * (b - mean);
                    }
                }
                if (i < count && std::isfinite(row[i])) {
                    ++even[Bucket(static_cast<float>(std::fabs(row[i] - center)))];
                    squares0 += (row[i] - mean) * (row[i] - mean);
                }
            });
#if defined(__SSE2__)
            alignas(16) double lanes[2];
            _mm_store_pd(lanes, _mm_add_pd(squaresLow, squaresHigh));
            squares1 += lanes[0] + lanes[1];
#endif
            squares[p][0] = squares0;
            squares[p][1] = squares1;
        });
        std::vector<std::uint32_t> deviationBins(kBuckets, 0);
        for (int p = 0; p < 2; ++p)
            for (int lane = 0; lane < 2; ++lane)
                for (std::size_t b = 0; b < kBuckets; ++b) deviationBins[b] += bins[p][lane][b];
        pair = SelectFromBuckets(image_, rect_, deviationBins, k, listLimit,
                                 [center](float v) { return std::fabs(v - center); });
        variance = static_cast<long double>((squares[0][0] + squares[0][1]) +
                                            (squares[1][0] + squares[1][1])) /
                   n;
    } else {
        // |v - center| with center whole or half-whole: 2 |v - center| = |2 v - 2 center| is a
        // whole number; its histogram folds out of the values' one. The squares about the mean
        // over the bins, in extended precision.
        const int first = FirstValue();
        const auto twiceCenter = static_cast<std::int64_t>(std::llround(2 * center));
        if (static_cast<double>(twiceCenter) != 2 * center)
            throw std::logic_error("TOrderedValues::Spread: centre of integers not half-whole");
        std::vector<std::uint32_t> twice(2 * bins_.size() + 2, 0);
        for (std::size_t b = 0; b < bins_.size(); ++b) {
            if (bins_[b] == 0) continue;
            const std::int64_t v = first + static_cast<std::int64_t>(b);
            const std::int64_t d = 2 * v - twiceCenter;
            const auto at = static_cast<std::size_t>(d < 0 ? -d : d);
            if (at >= twice.size()) throw std::logic_error("TOrderedValues::Spread: far centre");
            twice[at] += bins_[b];
            const long double e = static_cast<long double>(v) - mean_;
            variance += bins_[b] * e * e;
        }
        variance /= n;
        const auto [a, b] = BinsOfRanks(twice, k);
        pair = {static_cast<double>(a) / 2, static_cast<double>(b) / 2};
    }
    return {count_ % 2 == 1 ? pair.first : (pair.first + pair.second) / 2,
            static_cast<double>(variance)};
}

}  // namespace korimo::inspect
