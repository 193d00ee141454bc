// The statistics of the pixels of a region (region_mask.h), with the fields of TStatistics and
// their exactness (statistics.h): the exact median and median absolute deviation, the z-scale of
// the counted values in pixel order (rows in the file's order, each row from its first pixel).
#pragma once

#include <cstddef>
#include <vector>

#include "inspect/raw_image.h"
#include "inspect/region_mask.h"
#include "inspect/regions.h"
#include "inspect/statistics.h"

namespace korimo::inspect {

// The statistics of the pixels of mask (those outside the image left out). Integer images are
// counted into one bin per possible value; the counted float values are gathered (4 bytes a
// pixel), their median selected among them and the median of their deviations among the
// deviations of one or two buckets of an order-keeping key.
TStatistics ComputeMaskStatistics(const TRawImage& image, const TRegionMask& mask);

// The statistics of each region of regions that covers pixels and is not excluded, in their
// order, less the pixels of the excluded ones (IncludedRegionMasks): region is the index in
// regions. A region with no pixel in the image has count 0 and NaN elsewhere.
struct TRegionStatistics {
    std::size_t region = 0;
    TStatistics statistics;
};
std::vector<TRegionStatistics> ComputeRegionsStatistics(const TRawImage& image,
                                                        const std::vector<TRegion>& regions);

}  // namespace korimo::inspect
