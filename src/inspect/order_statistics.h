// Exact order statistics of the counted values of a rectangle (every integer, the finite floats)
// without sorting them all: the integer types are counted into one bin per possible value; float
// values are counted into 65536 buckets by the top 16 bits of an order-keeping key, and a rank
// is then found among the values of its bucket alone, narrowed by further counting passes where
// the bucket holds many values, so that the memory taken stays within a few MiB beside the
// pixels whatever the values (one value repeated over the whole image included).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "inspect/raw_image.h"

namespace korimo::inspect {

class TOrderedValues {
public:
    // Counts the values of rect (x0 <= x1, y0 <= y1; clipped to the image here). One pass over
    // the pixels.
    TOrderedValues(const TRawImage& image, TPixelRect rect);

    std::int64_t Count() const { return count_; }          // counted values
    std::int64_t NonFinite() const { return nonFinite_; }  // float values left out
    const TPixelRect& Rect() const { return rect_; }
    const TRawImage& Image() const { return image_; }

    // The values of rank k and k + 1 among the counted values in ascending order (rank 0 the
    // smallest); the second is the first again at the last rank. 0 <= k < Count(), else
    // std::logic_error.
    std::pair<double, double> PairAt(std::int64_t k) const;

    // The smallest and the largest counted value (NaN without values) and their mean.
    double Min() const { return min_; }
    double Max() const { return max_; }
    double Mean() const { return mean_; }
    // Whether every counted value is a whole number (always so for the integer types, and
    // without counted values).
    bool AllWhole() const { return allWhole_; }

    // As numpy's percentile with its default (linear) method: rank q / 100 * (Count() - 1),
    // between two ranks interpolated as numpy does. NaN without values.
    double Percentile(double q) const;

    // The median: the middle value, or the mean of the two middle values. NaN without values.
    double Median() const;

    // The spread of the counted values: the median of |v - center| and the population variance
    // about Mean(). NaN without values. Float images: the deviations near the middle are listed
    // and sorted when they are at most listLimit (8 MiB of them by default); more, as where many
    // pixels hold one value, are first narrowed by passes of counting.
    struct TSpread {
        double medianAbsoluteDeviation;
        double variance;
    };
    static constexpr std::int64_t kListLimit = std::int64_t{1} << 20;
    TSpread Spread(double center, std::int64_t listLimit = kListLimit) const;

    // Integer types: the count of each value, the first bin holding FirstValue(); empty for
    // float images.
    const std::vector<std::uint32_t>& IntegerBins() const;
    int FirstValue() const;

private:
    const TRawImage& image_;
    TPixelRect rect_;
    std::int64_t count_ = 0;
    std::int64_t nonFinite_ = 0;
    double min_ = 0;
    double max_ = 0;
    double mean_ = 0;
    bool allWhole_ = true;
    // Integer types: one bin per value, bin 0 the type's smallest. Floats: 65536 buckets.
    std::vector<std::uint32_t> bins_;
};

// numpy's interpolation between a and b at t in 0..1 (its _lerp): a + (b - a) t, or from b's side
// when t >= 0.5.
double NumpyLerp(double a, double b, double t);

}  // namespace korimo::inspect
