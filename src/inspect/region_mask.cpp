/*
 * Turns regions into sets of pixels held as row spans, and combines such sets. RegionMask picks a
 * routine by shape, which moves the region into TFrame, takes candidate rows from Rows and walks
 * them from the highest j down, so that Korimo's rows come out ascending. Circle, ellipse and box
 * estimate a row's ends by algebra and leave the exact test to ConvexSpan; the polygon works from
 * edge crossings. Contains and Combine depend on the spans being ordered and apart.
 */
#include "inspect/region_mask.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korimo::inspect {

std::int64_t TRegionMask::Pixels() const {
    std::int64_t n = 0;
    for (const TPixelSpan& s : spans) n += s.x1 - s.x0 + 1;
    return n;
}

bool TRegionMask::Contains(int x, int y) const {
    // Within a row a span sorts before the key only when it ends left of x, so the search stops at
    // the one span that could hold x; the return line checks that it does.
    const auto at = std::lower_bound(spans.begin(), spans.end(), TPixelSpan{y, x, x},
                                     [](const TPixelSpan& a, const TPixelSpan& b) {
                                         return a.y != b.y ? a.y < b.y : a.x1 < b.x0;
                                     });
    return at != spans.end() && at->y == y && at->x0 <= x && x <= at->x1;
}

namespace {

// The frame of the tests: 0-based DS9 image coordinates of the FITS export (astropy-regions'
// pixel coordinates), in which row j is Korimo's row height - j.
struct TFrame {
    int width;
    int height;
    TImagePoint Of(TImagePoint p) const {
        const TImagePoint d = ToDs9Image(p, height);
        return {d.x - 1, d.y - 1};
    }
    // With height 100, j = 0 is row 100 and j = 99 is row 1.
    int KorimoRow(int j) const { return static_cast<int>(FromDs9Image({1, j + 1.0}, height).y); }
};

// The rows j of the frame from a to b (reals, inclusive), within the image.
std::pair<int, int> Rows(double a, double b, int height) {
    // One spare row is taken at each end in case rounding put a limit just short of a row; the
    // shape's own test drops it again. From 2.3 to 5.7 the rows are 2..6.
    const double lo = std::max(std::ceil(a) - 1, 0.0);
    const double hi = std::min(std::floor(b) + 1, height - 1.0);
    // Negated so that a NaN limit also gives the empty range, over which the callers' loops do not
    // run.
    if (!(lo <= hi)) return {0, -1};
    return {static_cast<int>(lo), static_cast<int>(hi)};
}

// The pixel centres i of a row inside a convex shape, for which inside(i) holds: found from the
// estimate a..b (reals) and settled by the test itself at both ends. Adds the span to out.
template <class Inside>
void ConvexSpan(double a, double b, int width, int korimoRow, Inside inside,
                std::vector<TPixelSpan>& out) {
    if (!(a <= b)) {
        // A row that touches the shape at most: its nearest centre.
        a = b = (a + b) / 2;
    }
    // Clamped before the conversion to int, which a huge estimate would overflow. A NaN passes
    // through clamp and is caught by the next check.
    const double loD = std::clamp(std::floor(a), 0.0, width - 1.0);
    const double hiD = std::clamp(std::ceil(b), 0.0, width - 1.0);
    if (!std::isfinite(loD) || !std::isfinite(hiD)) return;
    // The ends move inwards to centres that pass, then outwards while the next centre passes too.
    // In a convex shape the pixels of a row form one run, so its two ends settle the rest.
    int lo = static_cast<int>(loD), hi = static_cast<int>(hiD);
    while (lo <= hi && !inside(lo)) ++lo;
    while (hi >= lo && !inside(hi)) --hi;
    if (lo > hi) return;
    while (lo > 0 && inside(lo - 1)) --lo;
    while (hi < width - 1 && inside(hi + 1)) ++hi;
    out.push_back({korimoRow, lo + 1, hi + 1});
}

void CircleSpans(const TRegion& r, const TFrame& f, std::vector<TPixelSpan>& out) {
    const TImagePoint c = f.Of(r.centre);
    const double rr = r.radius * r.radius;
    const auto [j0, j1] = Rows(c.y - r.radius, c.y + r.radius, f.height);
    for (int j = j1; j >= j0; --j) {
        const double dy = j - c.y;
        // A spare row can lie beyond the radius, where the root would be NaN without the max.
        const double s = std::sqrt(std::max(rr - dy * dy, 0.0));
        // With radius 5, centre (10, 10) and dy = 3, s is 4 and the estimate 6..14. The centre at
        // 6 gives 16 + 9 = 25, not below 25, so 7..13 remains, columns 8..14.
        ConvexSpan(
            c.x - s, c.x + s, f.width, f.KorimoRow(j),
            [&](int i) {
                const double dx = i - c.x;
                return dx * dx + dy * dy < rr;
            },
            out);
    }
}

// The turned frame of an ellipse or box: x' = dx cos + dy sin, y' = -dx sin + dy cos.
struct TTurn {
    double cos;
    double sin;
    explicit TTurn(double degrees) {
        const double theta = degrees * (std::numbers::pi / 180);
        cos = std::cos(theta);
        sin = std::sin(theta);
    }
};

void EllipseSpans(const TRegion& r, const TFrame& f, std::vector<TPixelSpan>& out) {
    const TImagePoint c = f.Of(r.centre);
    const TTurn t(r.angle);
    const double ia = 1 / (r.radiusX * r.radiusX), ib = 1 / (r.radiusY * r.radiusY);
    const double extent =
        std::sqrt(r.radiusX * r.radiusX * t.sin * t.sin + r.radiusY * r.radiusY * t.cos * t.cos);
    const auto [j0, j1] = Rows(c.y - extent, c.y + extent, f.height);
    // Along a row, q(dx) = A dx^2 + B dx + C < 0 inside.
    const double A = t.cos * t.cos * ia + t.sin * t.sin * ib;
    for (int j = j1; j >= j0; --j) {
        const double dy = j - c.y;
        const double B = 2 * dy * t.cos * t.sin * (ia - ib);
        const double C = dy * dy * (t.sin * t.sin * ia + t.cos * t.cos * ib) - 1;
        // At 0 or less the row misses or just touches the ellipse; half is then 0 and ConvexSpan
        // starts from the centres beside mid.
        const double disc = B * B - 4 * A * C;
        const double mid = -B / (2 * A);
        const double half = disc > 0 ? std::sqrt(disc) / (2 * A) : 0;
        ConvexSpan(
            c.x + mid - half, c.x + mid + half, f.width, f.KorimoRow(j),
            [&](int i) {
                const double dx = i - c.x;
                const double x = dx * t.cos + dy * t.sin;
                const double y = -dx * t.sin + dy * t.cos;
                return x * x * ia + y * y * ib < 1;
            },
            out);
    }
}

// The dx with lo < dx k + d < hi, as an interval (all reals when k is 0 and d lies between).
std::pair<double, double> Between(double k, double d, double lo, double hi) {
    constexpr double kAll = 1e300;
    // With k at 0, d alone decides; when it fails, the ends come back reversed, which BoxSpans
    // reads as no overlap.
    if (k == 0) return (d > lo && d < hi) ? std::pair{-kAll, kAll} : std::pair{kAll, -kAll};
    const double a = (lo - d) / k, b = (hi - d) / k;
    return {std::min(a, b), std::max(a, b)};
}

void BoxSpans(const TRegion& r, const TFrame& f, std::vector<TPixelSpan>& out) {
    const TImagePoint c = f.Of(r.centre);
    const TTurn t(r.angle);
    const double hw = r.width / 2, hh = r.height / 2;
    const double extent = std::abs(hw * t.sin) + std::abs(hh * t.cos);
    const auto [j0, j1] = Rows(c.y - extent, c.y + extent, f.height);
    for (int j = j1; j >= j0; --j) {
        const double dy = j - c.y;
        // The box is the overlap of two strips, each giving an interval of dx in this row. At
        // angle 0 with width 4 and centre 10 the first gives 8..12, of which the strict test keeps
        // 9..11.
        const auto [a0, b0] = Between(t.cos, dy * t.sin, -hw, hw);
        const auto [a1, b1] = Between(-t.sin, dy * t.cos, -hh, hh);
        const double a = std::max(a0, a1), b = std::min(b0, b1);
        // A reversal of up to one pixel may be rounding and is left to the test.
        if (a > b + 1) continue;
        ConvexSpan(
            c.x + std::max(a, -1e9), c.x + std::min(b, 1e9), f.width, f.KorimoRow(j),
            [&](int i) {
                const double dx = i - c.x;
                const double x = dx * t.cos + dy * t.sin;
                const double y = -dx * t.sin + dy * t.cos;
                return std::fabs(x) < hw && std::fabs(y) < hh;
            },
            out);
    }
}

void PolygonSpans(const TRegion& r, const TFrame& f, std::vector<TPixelSpan>& out) {
    const std::size_t n = r.vertices.size();
    if (n < 3) return;
    std::vector<double> vx(n), vy(n);
    for (std::size_t k = 0; k < n; ++k) {
        const TImagePoint p = f.Of(r.vertices[k]);
        vx[k] = p.x;
        vy[k] = p.y;
    }
    const auto [ylo, yhi] = std::minmax_element(vy.begin(), vy.end());
    const auto [j0, j1] = Rows(*ylo, *yhi, f.height);
    std::vector<double> crossings;
    for (int j = j1; j >= j0; --j) {
        const double y = j;
        crossings.clear();
        // pnpoly: a centre x is inside when the number of edges crossing its row right of it,
        // x < xint, is odd.
        for (std::size_t i = 0, k = n - 1; i < n; k = i++) {
            // An end exactly on the row counts as not above it, so an outline passing through a
            // vertex there is counted once, and a horizontal edge is skipped, which keeps the
            // divisor from being 0.
            if ((vy[i] > y) != (vy[k] > y))
                crossings.push_back((vx[k] - vx[i]) * (y - vy[i]) / (vy[k] - vy[i]) + vx[i]);
        }
        std::sort(crossings.begin(), crossings.end());
        // Inside: crossings[2m] <= x < crossings[2m + 1].
        for (std::size_t m = 0; m + 1 < crossings.size(); m += 2) {
            // Crossings 2.0 and 5.0 give centres 2..4, columns 3..5.
            const double lo = std::max(std::ceil(crossings[m]), 0.0);
            const double hi = std::min(std::ceil(crossings[m + 1]) - 1, f.width - 1.0);
            if (!(lo <= hi)) continue;
            TPixelSpan span{f.KorimoRow(j), static_cast<int>(lo) + 1, static_cast<int>(hi) + 1};
            // Crossings 2, 5, 5, 8 give columns 3..5 and 6..8, joined here because the spans of a
            // row must not touch.
            if (!out.empty() && out.back().y == span.y && out.back().x1 + 1 >= span.x0) {
                out.back().x1 = std::max(out.back().x1, span.x1);
            } else {
                out.push_back(span);
            }
        }
    }
}

// The spans of one row of each of a and b, combined by keep(inA, inB).
template <class Keep>
TRegionMask Combine(const TRegionMask& a, const TRegionMask& b, Keep keep) {
    TRegionMask out;
    std::size_t ia = 0, ib = 0;
    while (ia < a.spans.size() || ib < b.spans.size()) {
        constexpr int kNone = std::numeric_limits<int>::max();
        const int y = std::min(ia < a.spans.size() ? a.spans[ia].y : kNone,
                               ib < b.spans.size() ? b.spans[ib].y : kNone);
        // Boundaries of the row: where membership of a or b changes.
        struct TEdge {
            int x;  // the first column of the change
            int mask;
            bool in;
        };
        std::vector<TEdge> row;
        for (; ia < a.spans.size() && a.spans[ia].y == y; ++ia) {
            row.push_back({a.spans[ia].x0, 0, true});
            row.push_back({a.spans[ia].x1 + 1, 0, false});
        }
        for (; ib < b.spans.size() && b.spans[ib].y == y; ++ib) {
            row.push_back({b.spans[ib].x0, 1, true});
            row.push_back({b.spans[ib].x1 + 1, 1, false});
        }
        // Edges at one x need no order among themselves: the spans of a mask do not touch, so each
        // mask has at most one edge there.
        std::sort(row.begin(), row.end(), [](const TEdge& p, const TEdge& q) { return p.x < q.x; });
        bool in[2] = {false, false};
        bool kept = false;
        int start = 0;
        for (std::size_t k = 0; k < row.size();) {
            const int x = row[k].x;
            for (; k < row.size() && row[k].x == x; ++k) in[row[k].mask] = row[k].in;
            const bool now = keep(in[0], in[1]);
            if (now && !kept) start = x;
            // Taking 5..6 from 3..8 closes 3..4 at x = 5 and 7..8 at x = 9. After a row's last
            // edge both masks are out, so keep(false, false) must be false or an open span would
            // be lost.
            if (!now && kept) out.spans.push_back({y, start, x - 1});
            kept = now;
        }
    }
    return out;
}

}  // namespace

TRegionMask RegionMask(const TRegion& region, int width, int height) {
    TRegionMask mask;
    if (width <= 0 || height <= 0 || !region.HasArea()) return mask;
    const TFrame frame{width, height};
    switch (region.shape) {
        case TRegionShape::Circle:
            // The size checks also keep the ellipse from dividing by a zero radius.
            if (region.radius > 0) CircleSpans(region, frame, mask.spans);
            break;
        case TRegionShape::Ellipse:
            if (region.radiusX > 0 && region.radiusY > 0) EllipseSpans(region, frame, mask.spans);
            break;
        case TRegionShape::Box:
            if (region.width > 0 && region.height > 0) BoxSpans(region, frame, mask.spans);
            break;
        case TRegionShape::Polygon:
            PolygonSpans(region, frame, mask.spans);
            break;
        case TRegionShape::Point:
        case TRegionShape::Text:
            break;
    }
    return mask;
}

TRegionMask Subtract(const TRegionMask& a, const TRegionMask& b) {
    return Combine(a, b, [](bool inA, bool inB) { return inA && !inB; });
}

TRegionMask Unite(const TRegionMask& a, const TRegionMask& b) {
    return Combine(a, b, [](bool inA, bool inB) { return inA || inB; });
}

std::vector<TIncludedMask> IncludedRegionMasks(const std::vector<TRegion>& regions, int width,
                                               int height) {
    TRegionMask excluded;
    // Gathered in a pass of its own, so that an excluded region also cuts the regions listed
    // before it.
    for (const TRegion& r : regions) {
        if (r.exclude && r.HasArea()) excluded = Unite(excluded, RegionMask(r, width, height));
    }
    std::vector<TIncludedMask> out;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const TRegion& r = regions[i];
        if (r.exclude || !r.HasArea()) continue;
        TRegionMask mask = RegionMask(r, width, height);
        if (!excluded.Empty()) mask = Subtract(mask, excluded);
        // A region with an empty mask is still listed.
        out.push_back({i, std::move(mask)});
    }
    return out;
}

}  // namespace korimo::inspect
