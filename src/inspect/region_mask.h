// The pixels of a region: those whose centre lies inside it, as astropy-regions'
// to_mask(mode='center') takes them on the file's FITS export, held as spans of rows.
//
// The test for each pixel is astropy-regions' own, made in its frame (0-based DS9 image
// coordinates of the FITS export, regions.h), so that a pixel centre on the edge goes the same
// way: circle, ellipse and box take the centres strictly inside (a centre on the edge is out);
// a polygon takes them by the even-odd crossing rule (W. R. Franklin's pnpoly), so of a centre on
// its edge the left and lower edges (of the FITS picture) take it and the right and upper ones
// do not. An angle turns the ellipse or box counter-clockwise about its centre.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "inspect/regions.h"

namespace korimo::inspect {

// The pixels x0..x1 (inclusive) of row y, in Korimo's coordinates.
struct TPixelSpan {
    int y = 1;
    int x0 = 1;
    int x1 = 0;
    bool operator==(const TPixelSpan&) const = default;
};

struct TRegionMask {
    // Rows ascending; within a row the spans ascending, apart and not touching.
    std::vector<TPixelSpan> spans;

    std::int64_t Pixels() const;
    bool Empty() const { return spans.empty(); }
    bool Contains(int x, int y) const;
};

// The pixels of an image of width x height whose centre lies inside region; empty for the point
// and text marks and for a region outside the image.
TRegionMask RegionMask(const TRegion& region, int width, int height);

// The pixels of a that are not in b, and those of either.
TRegionMask Subtract(const TRegionMask& a, const TRegionMask& b);
TRegionMask Unite(const TRegionMask& a, const TRegionMask& b);

// For each region of regions that covers pixels and is not excluded, in their order: its index
// in regions and its pixels less those of every excluded region (DS9's "-"), as DS9 and funtools
// take excluded regions: they apply to all the others.
struct TIncludedMask {
    std::size_t region = 0;
    TRegionMask mask;
};
std::vector<TIncludedMask> IncludedRegionMasks(const std::vector<TRegion>& regions, int width,
                                               int height);

}  // namespace korimo::inspect
