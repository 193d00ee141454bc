// Contour lines of an image: marching squares over a field of values (the raw or smoothed
// pixels, or the cells of a reduced image), as scikit-image's find_contours does it: a corner is
// above a level when its value is greater; a line crosses each edge between a corner above and
// one not above where the linear interpolation between them meets the level; in a square whose
// diagonal corners are above (a saddle) the corners not above are taken as connected
// (fully_connected='low'); a square with a corner that is not a number has no line. The lines
// are joined into polylines in Korimo's image coordinates; a line that closes on itself repeats
// its first point at its end.
#pragma once

#include <string>
#include <vector>

#include "inspect/cuts.h"
#include "inspect/pyramid.h"
#include "inspect/raw_image.h"
#include "inspect/regions.h"
#include "inspect/smoothing.h"

namespace korimo::inspect {

// width x height values, row after row (NaN: no value); value (i, j) lies at Korimo's image
// coordinates (x0 + i step, y0 + j step).
struct TContourField {
    const float* values = nullptr;
    int width = 0;
    int height = 0;
    double x0 = 1;
    double y0 = 1;
    double step = 1;
};

struct TContourLine {
    double level = 0;
    bool closed = false;
    std::vector<TImagePoint> points;
};

// The lines of one level.
std::vector<TContourLine> TraceContours(const TContourField& field, double level);

// The lines of several levels (ascending or not), in one pass over the squares: a square is
// looked at only for the levels between its smallest and its largest corner.
std::vector<TContourLine> TraceContours(const TContourField& field,
                                        const std::vector<double>& levels);

enum class TContourSpacing { Linear, Log };

// count levels (at least 1) from the low to the high cut, both included (one level: the low
// cut), evenly along the linear curve or along the logarithmic one of the stretch
// (log(1000 t + 1) / log(1001), stretch.h), so that log-spaced levels crowd towards the low cut
// as the grey levels of that curve do.
std::vector<double> ContourLevels(const TCuts& cuts, int count, TContourSpacing spacing);

// The contours of the part of the image that viewport shows, from the values it is drawn from:
// the pixels at zoom 1/2 and above, below that the cells of the reduced image, smoothed with
// smoothing (none: the raw values) as RenderSmoothedViewport smooths them, with a margin of a
// cell so that lines run on to the viewport's edge.
std::vector<TContourLine> ViewportContours(const TRawImage& image, const TPyramid& pyramid,
                                           const TViewport& viewport, const TSmoothing& smoothing,
                                           const std::vector<double>& levels);

// The lines as a DS9 region file of polygons (lines of fewer than three distinct points left
// out, the repeated last point of a closed line dropped), in colour, each tagged with its level
// ("tag={contour 1250}").
TRegionFile ContourRegions(const std::vector<TContourLine>& lines, const std::string& colour);

}  // namespace korimo::inspect
