/*
 * Gathers the measures of a rectangle of an image into one TStatistics. The overload for an image
 * refuses one without pixels, orders and clips the rectangle and passes its counted values to the
 * other overload, which computes everything. The region variant first insists that the clipped
 * rectangle holds a pixel, then takes the same path.
 */
#include "inspect/statistics.h"

#include <cmath>
#include <limits>

#include "inspect/cuts.h"
#include "inspect/inspect_texts.h"
#include "inspect/order_statistics.h"
#include "inspect/pixel_rows.h"
#include "rtl/messages.h"

namespace korimo::inspect {

namespace {

// An image whose size has no pixels has no statistics: its header is wrong, whatever the region.
void RefuseImageWithoutPixels(const TRawImage& image) {
    if (image.Pixels() == 0)
        throw EMeasurement(rtl::NoPixelsText(image.Header().dx, image.Header().dy));
}

}  // namespace

TStatistics ComputeStatistics(const TRawImage& image, TPixelRect rect) {
    RefuseImageWithoutPixels(image);
    return ComputeStatistics(TOrderedValues(image, image.Clip(rect.Ordered())));
}

TStatistics ComputeStatistics(const TOrderedValues& values) {
    const TRawImage& image = values.Image();
    const TPixelRect& rect = values.Rect();
    TStatistics st;
    st.count = values.Count();
    st.nonfinite = values.NonFinite();
    // The counts stand even here, while every measure becomes NaN; returning now keeps the steps
    // below from working on no values.
    if (st.count == 0) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        st.min = st.max = st.mean = st.median = st.stddev = st.mad_std = nan;
        st.zscale = {nan, nan};
        return st;
    }
    st.min = values.Min();
    st.max = values.Max();
    st.mean = values.Mean();
    st.median = values.Median();
    // The deviations are taken around the median just found, so it has to come first.
    const auto spread = values.Spread(st.median);
    st.stddev = std::sqrt(spread.variance);
    st.mad_std = kMadToSigma * spread.medianAbsoluteDeviation;
    const TCuts z = ZScaleCuts(image, rect, st.count);
    st.zscale = {z.low, z.high};
    return st;
}

TStatistics ComputeRegionStatistics(const TRawImage& image, TPixelRect rect) {
    // Tested before the region, so that an image without pixels is reported by its size and not as
    // a region outside.
    RefuseImageWithoutPixels(image);
    if (image.Clip(rect.Ordered()).Empty()) throw EOutsideImage(rtl::kMsgRegionOutside);
    return ComputeStatistics(image, rect);
}

}  // namespace korimo::inspect
