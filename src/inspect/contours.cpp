/*
 * Traces lines of equal value through a grid of samples by marching squares, and turns them into
 * region polygons. TraceContours visits the squares between four neighbouring samples row by row
 * and lets SquareSegments collect the pieces of each level; Join then links the pieces of one
 * level into lines. Join depends on that visiting order for its search. ViewportContours comes
 * before this: it picks the resolution for the zoom, reads and smooths the visible cells and
 * passes them on with their image coordinates. ContourRegions takes the finished lines.
 */
#include "inspect/contours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "inspect/colour_maps.h"
#include "rtl/number_text.h"

namespace korimo::inspect {

namespace {

// A point on an edge of the grid: the edge's key (its first corner, and whether it runs across
// or down) and where the level meets it, in (row, column) of the field.
struct TEdgePoint {
    // The lowest bit is 0 for an edge running across and 1 for one running down; the rest is row *
    // width + column of its first corner. Two squares sharing an edge compute the same key, so
    // ends are matched by whole numbers and not by rounded positions.
    std::uint64_t key;
    double row;
    double column;
};

// From a to b the higher values lie on the right, with rows counted downwards. Every case of
// SquareSegments keeps to this, so joined lines run the same way round.
struct TSegment {
    TEdgePoint a;
    TEdgePoint b;
    int row;  // the square
    int column;
};

// Equal ends occur only on edges that the level does not cross, whose point goes unused; the 0
// avoids a division by zero. From 2 to 6, level 3 lies at 0.25.
double Fraction(double from, double to, double level) {
    if (to == from) return 0;
    return (level - from) / (to - from);
}

// The segments of one square (r, c) with its corners ul, ur, ll, lr at level.
void SquareSegments(int r, int c, int width, double ul, double ur, double ll, double lr,
                    double level, std::vector<TSegment>& segments) {
    // One bit per corner above the level. A corner equal to the level counts as not above, the
    // same in all squares that share it, so neighbours agree on whether their common edge is
    // crossed.
    int square = 0;
    if (ul > level) square += 1;
    if (ur > level) square += 2;
    if (ll > level) square += 4;
    if (lr > level) square += 8;
    if (square == 0 || square == 15) return;
    const auto across = [&](int row, int column) {
        return (static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(width) +
                static_cast<std::uint64_t>(column))
               << 1;
    };
    // All four points are worked out, though a point has meaning only where the two corners of its
    // edge differ in their bits. In a grid 10 wide, square (2, 3) has the keys 46 for top, 66 for
    // bottom, 47 for left and 49 for right.
    const TEdgePoint top{across(r, c), double(r), c + Fraction(ul, ur, level)};
    const TEdgePoint bottom{across(r + 1, c), double(r + 1), c + Fraction(ll, lr, level)};
    const TEdgePoint left{across(r, c) | 1, r + Fraction(ul, ll, level), double(c)};
    const TEdgePoint right{across(r, c + 1) | 1, r + Fraction(ur, lr, level), double(c + 1)};
    const auto add = [&](const TEdgePoint& a, const TEdgePoint& b) {
        segments.push_back({a, b, r, c});
    };
    // In each case an edge belongs to at most one segment, also in the two cases with two
    // segments. Join can therefore find no more than one continuation across an edge.
    switch (square) {
        case 1:
            add(top, left);
            break;
        case 2:
            add(right, top);
            break;
        case 3:
            add(right, left);
            break;
        case 4:
            add(left, bottom);
            break;
        case 5:
            add(top, bottom);
            break;
        case 6:  // ur and ll above: the corners not above connected
            add(right, top);
            add(left, bottom);
            break;
        case 7:
            add(right, bottom);
            break;
        case 8:
            add(bottom, right);
            break;
        case 9:  // ul and lr above
            add(top, left);
            add(bottom, right);
            break;
        case 10:
            add(bottom, top);
            break;
        case 11:
            add(bottom, left);
            break;
        case 12:
            add(left, right);
            break;
        case 13:
            add(top, right);
            break;
        case 14:
            add(left, top);
            break;
        default:
            break;
    }
}

// The segments joined at their shared edge points into lines. The segments come in the order of
// their squares, row after row, so the one across an edge is found among the segments of the
// neighbouring square, by the row's first segment and a search along the row.
std::vector<TContourLine> Join(const std::vector<TSegment>& segments, const TContourField& field,
                               double level) {
    const auto rows = static_cast<std::size_t>(field.height);
    // rowStart[r] is to be the index of the first segment in row r or later, with the segment
    // count as the end mark. Going backwards leaves the lowest index of each row; the second pass
    // fills rows without segments from the row below. Segments in rows 0, 0 and 2 of four give 0,
    // 2, 2, 3, 3.
    std::vector<std::size_t> rowStart(rows + 1, segments.size());
    for (std::size_t i = segments.size(); i-- > 0;)
        rowStart[static_cast<std::size_t>(segments[i].row)] = i;
    for (std::size_t r = rows; r-- > 0;) rowStart[r] = std::min(rowStart[r], rowStart[r + 1]);
    // The other segment with an end on the edge of key, from the segment at.
    const auto across = [&](const TEdgePoint& p, std::size_t at) -> std::int64_t {
        const TSegment& s = segments[at];
        const auto index = static_cast<std::int64_t>(p.key >> 1);
        const int edgeRow = static_cast<int>(index / field.width);
        const int edgeColumn = static_cast<int>(index % field.width);
        int row = s.row, column = s.column;
        // An edge running across that lies in the square's own row is its top, so the neighbour is
        // above, otherwise below. For edges running down the column decides between left and right
        // in the same way.
        if ((p.key & 1) == 0) {
            row = edgeRow == s.row ? s.row - 1 : s.row + 1;
        } else {
            column = edgeColumn == s.column ? s.column - 1 : s.column + 1;
        }
        // There is one square fewer than samples in each direction. Beyond the last one the line
        // ends at the border of the field.
        if (row < 0 || row + 1 >= field.height || column < 0 || column + 1 >= field.width)
            return -1;
        const auto first =
            segments.begin() + static_cast<std::ptrdiff_t>(rowStart[static_cast<std::size_t>(row)]);
        const auto last = segments.begin() +
                          static_cast<std::ptrdiff_t>(rowStart[static_cast<std::size_t>(row) + 1]);
        auto it = std::lower_bound(first, last, column,
                                   [](const TSegment& t, int c) { return t.column < c; });
        // A square can hold two segments at one level, so the key decides which one touches this
        // edge.
        for (; it != last && it->column == column; ++it) {
            if (it->a.key == p.key || it->b.key == p.key) return it - segments.begin();
        }
        // Reached when the neighbouring square was left out for a NaN corner: the line ends there,
        // open.
        return -1;
    };
    const auto point = [&](const TEdgePoint& p) {
        return TImagePoint{field.x0 + p.column * field.step, field.y0 + p.row * field.step};
    };
    std::vector<bool> used(segments.size(), false);
    std::vector<TContourLine> lines;
    std::vector<TEdgePoint> forward, run;
    // Each segment not yet used starts a line and is followed both ways until nothing continues
    // it. Marking segments as used puts each into exactly one line.
    for (std::size_t start = 0; start < segments.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        // Forward from b, then backward from a.
        forward.assign({segments[start].a, segments[start].b});
        bool closed = false;
        for (int direction = 0; direction < 2 && !closed; ++direction) {
            run.clear();
            TEdgePoint end = direction == 0 ? segments[start].b : segments[start].a;
            std::size_t current = start;
            for (;;) {
                const std::int64_t next = across(end, current);
                if (next < 0) break;
                // Back at the first segment, the line is a ring, and the walk backward from a is
                // not needed.
                if (next == static_cast<std::int64_t>(start)) {
                    closed = true;
                    break;
                }
                if (used[static_cast<std::size_t>(next)]) break;
                used[static_cast<std::size_t>(next)] = true;
                const TSegment& s = segments[static_cast<std::size_t>(next)];
                // A neighbour may be entered at either of its ends; the walk goes on from the
                // other one.
                end = s.a.key == end.key ? s.b : s.a;
                run.push_back(end);
                current = static_cast<std::size_t>(next);
            }
            if (direction == 0) {
                forward.insert(forward.end(), run.begin(), run.end());
            } else {
                // This run leads away from a, so it is put in front in reverse order to keep the
                // points in sequence.
                forward.insert(forward.begin(), run.rbegin(), run.rend());
            }
        }
        TContourLine line;
        line.level = level;
        line.closed = closed;
        line.points.reserve(forward.size() + 1);
        for (const TEdgePoint& p : forward) line.points.push_back(point(p));
        if (closed) line.points.push_back(line.points.front());
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace

std::vector<TContourLine> TraceContours(const TContourField& field, double level) {
    return TraceContours(field, std::vector<double>{level});
}

std::vector<TContourLine> TraceContours(const TContourField& field,
                                        const std::vector<double>& levels) {
    // Rising order is needed for the binary search below and sets the order of the returned lines.
    // A level given twice would give its lines twice, and one that is not finite has no lines.
    std::vector<double> sorted;
    for (const double l : levels)
        if (std::isfinite(l)) sorted.push_back(l);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<std::vector<TSegment>> segments(sorted.size());
    if (sorted.empty() || field.width < 2 || field.height < 2) return {};
    const auto w = static_cast<std::size_t>(field.width);
    for (int r = 0; r + 1 < field.height; ++r) {
        const float* top = field.values + static_cast<std::size_t>(r) * w;
        const float* bottom = top + w;
        for (int c = 0; c + 1 < field.width; ++c) {
            const double ul = top[c], ur = top[c + 1], ll = bottom[c], lr = bottom[c + 1];
            const double low = std::min(std::min(ul, ur), std::min(ll, lr));
            const double high = std::max(std::max(ul, ur), std::max(ll, lr));
            // A level crosses the square when low <= level < high; NaN fails both.
            if (!(high > sorted.front()) || !(low <= sorted.back())) continue;
            // A separate test is needed because std::min and std::max drop a NaN given as second
            // argument, so low and high can look valid beside one.
            if (std::isnan(ul) || std::isnan(ur) || std::isnan(ll) || std::isnan(lr)) continue;
            // Starts at the first level not below low and stops before high. With levels 1, 3, 5
            // and 7, a square from 3 to 6 gets 3 and 5.
            auto k = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), low) -
                                              sorted.begin());
            for (; k < sorted.size() && sorted[k] < high; ++k)
                SquareSegments(r, c, field.width, ul, ur, ll, lr, sorted[k], segments[k]);
        }
    }
    std::vector<TContourLine> lines;
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        std::vector<TContourLine> some = Join(segments[k], field, sorted[k]);
        lines.insert(lines.end(), std::make_move_iterator(some.begin()),
                     std::make_move_iterator(some.end()));
    }
    return lines;
}

// Cuts 0 and 100 with five linear levels give 0, 25, 50, 75 and 100. A single level is the low
// cut, and a count below 1 gives none. The last of several is the high cut itself, free of the
// rounding in RawValueAt.
std::vector<double> ContourLevels(const TCuts& cuts, int count, TContourSpacing spacing) {
    std::vector<double> levels;
    if (count < 1) return levels;
    const TStretch stretch{cuts, spacing == TContourSpacing::Log ? TCurve::Log : TCurve::Linear,
                           false};
    for (int k = 0; k < count; ++k) {
        const double y = count == 1 ? 0.0 : static_cast<double>(k) / (count - 1);
        levels.push_back(k == count - 1 && count > 1 ? cuts.high : RawValueAt(stretch, y));
    }
    return levels;
}

std::vector<TContourLine> ViewportContours(const TRawImage& image, const TPyramid& pyramid,
                                           const TViewport& viewport, const TSmoothing& smoothing,
                                           const std::vector<double>& levels) {
    const double zoom = viewport.zoom;
    // Written as a negated range so that a zoom that is NaN is turned away too.
    if (image.Pixels() == 0 || !(zoom >= kMinZoom && zoom <= kMaxZoom) || viewport.width <= 0 ||
        viewport.height <= 0)
        return {};
    const int level = RenderLevel(zoom);
    const int side = 1 << level;
    const int cellsW = level == 0 ? image.Width() : pyramid.Level(level).width;
    const int cellsH = level == 0 ? image.Height() : pyramid.Level(level).height;
    // Finds the cells under one axis of the viewport, with one to spare on both sides so that
    // squares cut by its edge are complete. For side 2, origin 100.5 and 200 device pixels at zoom
    // 0.5, these are cells 49 to 251. Clamping before the cast keeps a far-off origin within int;
    // the result, taken from the unclamped ends, tells whether the image is reached at all.
    const auto cells = [&](double origin, int device, int count, int& first, int& last) {
        const double a = std::floor((origin - 0.5) / side) - 1;
        const double b = std::floor((origin + device / zoom - 0.5) / side) + 1;
        first = static_cast<int>(std::clamp(a, 0.0, count - 1.0));
        last = static_cast<int>(std::clamp(b, 0.0, count - 1.0));
        return a <= count - 1.0 && b >= 0;
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!cells(viewport.originX, viewport.width, cellsW, c0, c1) ||
        !cells(viewport.originY, viewport.height, cellsH, r0, r1))
        return {};
    const bool smooth = smoothing.kernel != TSmoothingKernel::None;
    // Radius and sigma are given in image pixels and divided by side to count in cells, so the
    // smoothing covers the same part of the image at any level.
    const double radius = smooth ? static_cast<double>(smoothing.radius) / side : 0;
    const int margin = static_cast<int>(std::floor(radius + 1e-9));
    // The margin gives the smoothing real neighbours at the edge of the view, as far as the image
    // has them. It is traced as well, so lines can run beyond the viewport.
    const int fc0 = std::max(c0 - margin, 0), fr0 = std::max(r0 - margin, 0);
    const int fc1 = std::min(c1 + margin, cellsW - 1), fr1 = std::min(r1 + margin, cellsH - 1);
    const int fw = fc1 - fc0 + 1, fh = fr1 - fr0 + 1;
    std::vector<float> values = LevelValues(image, pyramid, level, fc0, fr0, fw, fh);
    if (smooth) {
        std::vector<float> smoothed(values.size());
        SmoothField(values.data(), fw, fh, smoothing.kernel, radius, smoothing.sigma / side,
                    smoothed.data());
        values.swap(smoothed);
    }
    // A cell's centre: pixel c + 1 of the image, or the middle of its block of side pixels.
    const double x0 = level == 0 ? fc0 + 1.0 : (fc0 + 0.5) * side + 0.5;
    // Image coordinates count from 1 at the first pixel's centre. With side 4 the first block
    // holds pixels 1 to 4 and its centre is 0.5 * 4 + 0.5 = 2.5.
    const double y0 = level == 0 ? fr0 + 1.0 : (fr0 + 0.5) * side + 0.5;
    // The field only points into values, which lives until the trace is done.
    return TraceContours({values.data(), fw, fh, x0, y0, double(side)}, levels);
}

TRegionFile ContourRegions(const std::vector<TContourLine>& lines, const std::string& colour) {
    TRegionFile file;
    for (const TContourLine& line : lines) {
        TRegion r;
        r.shape = TRegionShape::Polygon;
        r.colour = colour;
        r.properties = "tag={contour " + rtl::ShortestText(line.level) + "}";
        r.vertices = line.points;
        // A closed line comes with its first point again at the end, while the polygon's list of
        // corners is to name it once.
        if (line.closed && r.vertices.size() > 1) r.vertices.pop_back();
        // A level that passes exactly through a sample meets several edges at that one point,
        // which gives equal neighbours in the list. The loop after it does the same across the end
        // and the start.
        r.vertices.erase(std::unique(r.vertices.begin(), r.vertices.end()), r.vertices.end());
        while (r.vertices.size() > 1 && r.vertices.front() == r.vertices.back())
            r.vertices.pop_back();
        // Fewer than three distinct corners in a row enclose no area, so such a line gives no
        // region.
        if (r.vertices.size() < 3) continue;
        file.regions.push_back(std::move(r));
    }
    return file;
}

}  // namespace korimo::inspect
