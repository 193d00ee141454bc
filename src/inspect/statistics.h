// The statistics of an image or of a rectangle of it, in raw values, over the counted values
// (every integer, the finite floats). The fields are those that the window shows and that
// korimo-cli stats writes as JSON keys, under the same names.
#pragma once

#include <array>
#include <cstdint>

#include "inspect/order_statistics.h"
#include "inspect/raw_image.h"

namespace korimo::inspect {

// 1 / (the normal distribution's 0.75 quantile): turns a median absolute deviation into the
// standard deviation of a normal distribution (astropy's mad_std).
inline constexpr double kMadToSigma = 1.482602218505602;

struct TStatistics {
    std::int64_t count = 0;      // counted values
    std::int64_t nonfinite = 0;  // float values that are infinite or not a number
    // NaN when count is 0:
    double min = 0;
    double max = 0;
    double mean = 0;
    double median = 0;   // exact: the middle value, or the mean of the two middle values
    double stddev = 0;   // population standard deviation
    double mad_std = 0;  // kMadToSigma * median(|v - median|), exact
    std::array<double, 2> zscale{};  // ZScaleCuts of the same rectangle: low, high
};

// The statistics of rect (corners inclusive, in any order, clipped to the image; all fields but
// the counts NaN when it holds no counted value). An image whose size has no pixels (dx or dy
// whose low 16 bits are 0 or have bit 15 set) has no statistics at all: EMeasurement
// NoPixelsText, "Das Bild hat keine Pixel (dx -6, dy 5)", for korimo-cli and Python alike.
TStatistics ComputeStatistics(const TRawImage& image, TPixelRect rect);

// The same of values already counted (their image and rectangle), with no second pass to count;
// for an image without pixels, count 0 (the window shows the file's message instead).
TStatistics ComputeStatistics(const TOrderedValues& values);
// The same for a region that a user names by its corners (korimo-cli stats --region, the Python
// package): EMeasurement for an image without pixels as above, EOutsideImage when not one of the
// region's pixels lies in the image.
TStatistics ComputeRegionStatistics(const TRawImage& image, TPixelRect rect);

}  // namespace korimo::inspect
