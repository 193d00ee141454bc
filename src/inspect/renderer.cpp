#include "inspect/renderer.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <stdexcept>

#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

// Where one device column (or row) reads: up to three cells first.. and their weights, which
// add up to 1; n = 0 outside the image.
struct TTaps {
    int first = 0;
    int n = 0;
    float w[3] = {0, 0, 0};
};

// Zoom >= 1: the cell under the centre of each of count device pixels.
std::vector<TTaps> NearestTaps(double origin, double zoom, int count, int cells) {
    std::vector<TTaps> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double centre = origin + (i + 0.5) / zoom;
        const double c = std::floor(centre + 0.5) - 1;  // 0-based pixel
        if (c >= 0 && c < cells) taps[static_cast<std::size_t>(i)] = {static_cast<int>(c), 1, {1}};
    }
    return taps;
}

// Zoom < 1: the cells of blockSize image pixels that each device pixel covers, weighted by the
// part covered; cells at the image's edge count by the part inside.
std::vector<TTaps> AreaTaps(double origin, double zoom, int count, int blockSize, int cells) {
    std::vector<TTaps> taps(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Cell k covers image coordinates k s + 0.5 .. (k + 1) s + 0.5.
        const double a = std::max((origin + i / zoom - 0.5) / blockSize, 0.0);
        const double b = std::min((origin + (i + 1) / zoom - 0.5) / blockSize, double(cells));
        if (!(b > a)) continue;
        TTaps& t = taps[static_cast<std::size_t>(i)];
        t.first = static_cast<int>(std::floor(a));
        const int last = std::min(static_cast<int>(std::ceil(b)) - 1, t.first + 2);
        for (int k = t.first; k <= last; ++k) {
            const double overlap = std::min(b, k + 1.0) - std::max(a, double(k));
            t.w[t.n++] = static_cast<float>(overlap / (b - a));
        }
    }
    return taps;
}

struct TSpan {
    int from = 0;  // first device pixel inside
    int to = 0;    // one behind the last
    int lowCell = 0;
    int highCell = -1;
};

TSpan SpanOf(const std::vector<TTaps>& taps) {
    TSpan s;
    int i = 0;
    const int n = static_cast<int>(taps.size());
    while (i < n && taps[static_cast<std::size_t>(i)].n == 0) ++i;
    s.from = i;
    s.to = i;
    while (s.to < n && taps[static_cast<std::size_t>(s.to)].n > 0) ++s.to;
    if (s.from < s.to) {
        s.lowCell = taps[static_cast<std::size_t>(s.from)].first;
        const TTaps& last = taps[static_cast<std::size_t>(s.to - 1)];
        s.highCell = last.first + last.n - 1;
    }
    return s;
}

// Zoom >= 1, or any zoom from cells that need no mean.
template <class T>
void DrawNearest(const T* cells, int cellWidth, const std::vector<TTaps>& cols,
                 const std::vector<TTaps>& rows, const TSpan& xs, const TSpan& ys,
                 const TGreyMapping& mapping, TRendered& out) {
    const std::uint8_t* raw = mapping.RawTable().empty() ? nullptr : mapping.RawTable().data();
    const int offset = std::is_same_v<T, std::int16_t> ? 32768 : 0;
    std::vector<int> at(static_cast<std::size_t>(xs.to - xs.from));
    for (int i = xs.from; i < xs.to; ++i)
        at[static_cast<std::size_t>(i - xs.from)] = cols[static_cast<std::size_t>(i)].first;
    for (int j = ys.from; j < ys.to; ++j) {
        const T* row = cells + static_cast<std::size_t>(rows[static_cast<std::size_t>(j)].first) *
                                   static_cast<std::size_t>(cellWidth);
        std::uint8_t* o = out.indices.data() + static_cast<std::size_t>(j) * out.width + xs.from;
        const auto n = at.size();
        if constexpr (std::is_floating_point_v<T>) {
            const auto lookup = mapping.Lookup();
            for (std::size_t i = 0; i < n; ++i) o[i] = lookup.Index(row[at[i]]);
        } else {
            for (std::size_t i = 0; i < n; ++i) o[i] = raw[row[at[i]] + offset];
        }
    }
}

// Zoom < 1: per device row, the weighted sum of its (up to three) cell rows over the cells in
// use, then per device pixel the weighted sum of its cells of that. SkipNonFinite also sums the
// weights of the finite cells and divides by them.
constexpr float kLargestFloat = std::numeric_limits<float>::max();

template <class T, bool SkipNonFinite>
void DrawMeans(const T* cells, const float* cellWeights, int blockPixels, int cellWidth,
               const std::vector<TTaps>& cols, const std::vector<TTaps>& rows, const TSpan& xs,
               const TSpan& ys, const TGreyMapping& mapping, TRendered& out) {
    const int span = xs.highCell - xs.lowCell + 1;
    // Two cells of padding behind the span, for the missing taps of the last columns.
    std::vector<float> sums(static_cast<std::size_t>(span) + 2, 0.0f);
    std::vector<float> weights(SkipNonFinite ? sums.size() : 0, 0.0f);
    // The columns' taps as arrays, and the mapping in locals.
    const auto n = static_cast<std::size_t>(xs.to - xs.from);
    std::vector<int> at(n);
    std::vector<float> w0s(n), w1s(n), w2s(n), means(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TTaps& tx = cols[static_cast<std::size_t>(xs.from) + i];
        at[i] = tx.first - xs.lowCell;
        w0s[i] = tx.w[0];
        w1s[i] = tx.w[1];
        w2s[i] = tx.w[2];
    }
    const auto lookup = mapping.Lookup();
    // The cells' counts of finite pixels as parts of a whole cell (a power of two, so no digit
    // changes): each term of the sums is then at most its value, and values near the largest
    // float do not overflow because a cell of 1024 pixels multiplies them.
    const float perCell = cellWeights != nullptr ? 1.0f / static_cast<float>(blockPixels) : 1.0f;
    for (int j = ys.from; j < ys.to; ++j) {
        const TTaps& ty = rows[static_cast<std::size_t>(j)];
        const T* r[3];
        std::size_t start[3];
        for (int k = 0; k < 3; ++k) {
            const int cellRow = ty.first + std::min(k, ty.n - 1);
            start[k] = static_cast<std::size_t>(cellRow) * static_cast<std::size_t>(cellWidth) +
                       static_cast<std::size_t>(xs.lowCell);
            r[k] = cells + start[k];
        }
        const float w0 = ty.w[0], w1 = ty.w[1], w2 = ty.w[2];
        if constexpr (SkipNonFinite) {
            // Each cell weighted by its finite pixels as well (a pixel of the image: 1 or 0).
            for (int c = 0; c < span; ++c) {
                float s = 0, w = 0;
                for (int k = 0; k < ty.n; ++k) {
                    const float v = static_cast<float>(r[k][c]);
                    const float cw = cellWeights != nullptr ? cellWeights[start[k] + c] * perCell
                                                            : (std::isfinite(v) ? 1.0f : 0.0f);
                    if (cw > 0) {
                        s += ty.w[k] * cw * v;
                        w += ty.w[k] * cw;
                    }
                }
                sums[static_cast<std::size_t>(c)] = s;
                weights[static_cast<std::size_t>(c)] = w;
            }
        } else if (ty.n == 1) {
            for (int c = 0; c < span; ++c) {
                sums[static_cast<std::size_t>(c)] = w0 * static_cast<float>(r[0][c]);
            }
        } else if (ty.n == 2) {
            // The common case below 1:1: a device row across two cell rows.
            for (int c = 0; c < span; ++c) {
                sums[static_cast<std::size_t>(c)] =
                    w0 * static_cast<float>(r[0][c]) + w1 * static_cast<float>(r[1][c]);
            }
        } else {
            for (int c = 0; c < span; ++c) {
                sums[static_cast<std::size_t>(c)] = w0 * static_cast<float>(r[0][c]) +
                                                    w1 * static_cast<float>(r[1][c]) +
                                                    w2 * static_cast<float>(r[2][c]);
            }
        }
        std::uint8_t* o = out.indices.data() + static_cast<std::size_t>(j) * out.width + xs.from;
        // The means of the row first, then their indices: two loops that each keep their own
        // pace.
        for (std::size_t i = 0; i < n; ++i) {
            // Missing taps have weight 0 and read a cell of the span or its padding.
            const float* s = sums.data() + at[i];
            means[i] = w0s[i] * s[0] + w1s[i] * s[1] + w2s[i] * s[2];
            if constexpr (SkipNonFinite) {
                const float* w = weights.data() + at[i];
                const float total = w0s[i] * w[0] + w1s[i] * w[1] + w2s[i] * w[2];
                means[i] = total > 0 ? means[i] / total : NAN;
            }
            // A mean of finite values lies within the floats; where the rounding of weights
            // that add up to 1 carries it past the largest one, it is that one (NaN stays NaN:
            // no finite value).
            means[i] = std::clamp(means[i], -kLargestFloat, kLargestFloat);
        }
        for (std::size_t i = 0; i < n; ++i) o[i] = lookup.Index(means[i]);
    }
}

}  // namespace

void RenderViewport(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                    const TViewport& viewport, TRendered& out) {
    const double zoom = viewport.zoom;
    if (!(zoom >= kMinZoom && zoom <= kMaxZoom))
        throw std::logic_error("RenderViewport: zoom outside 1/32..32");
    if (viewport.width < 0 || viewport.height < 0)
        throw std::logic_error("RenderViewport: negative size");
    if (image.Pixels() > 0 && pyramid.Level(1).width != (image.Width() + 1) / 2)
        throw std::logic_error("RenderViewport: the pyramid is not the image's");
    if ((image.Typ() == 4 || image.Typ() == 9) && mapping.RawTable().empty())
        throw std::logic_error("RenderViewport: the mapping has no raw table");
    out.width = viewport.width;
    out.height = viewport.height;
    out.indices.assign(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height),
                       viewport.outsideIndex);
    out.shownX0 = out.shownY0 = out.shownX1 = out.shownY1 = 0;
    if (image.Pixels() == 0) return;

    // The level: 0 (the image itself) at zoom >= 1/2, else the one of the largest cells not
    // larger than a device pixel.
    int level = 0;
    if (zoom < 1) {
        level = static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9));
        level = std::clamp(level, 0, kPyramidLevels);
    }
    const int blockSize = 1 << level;
    const int cellWidth = level == 0 ? image.Width() : pyramid.Level(level).width;
    const int cellHeight = level == 0 ? image.Height() : pyramid.Level(level).height;
    const auto cols = zoom >= 1 ? NearestTaps(viewport.originX, zoom, out.width, cellWidth)
                                : AreaTaps(viewport.originX, zoom, out.width, blockSize, cellWidth);
    const auto rows = zoom >= 1
                          ? NearestTaps(viewport.originY, zoom, out.height, cellHeight)
                          : AreaTaps(viewport.originY, zoom, out.height, blockSize, cellHeight);
    const TSpan xs = SpanOf(cols);
    const TSpan ys = SpanOf(rows);
    if (xs.from == xs.to || ys.from == ys.to) return;
    out.shownX0 = xs.from;
    out.shownX1 = xs.to;
    out.shownY0 = ys.from;
    out.shownY1 = ys.to;

    const bool skip = pyramid.HasNonFinite();
    const float* weights = level == 0 || !skip ? nullptr : pyramid.Level(level).weights.data();
    // The device rows ys drawn; each device row is written by one call only.
    const auto draw = [&](const auto* cells, const TSpan& part) {
        using T = std::remove_cvref_t<decltype(*cells)>;
        if (zoom >= 1) {
            DrawNearest(cells, cellWidth, cols, rows, xs, part, mapping, out);
        } else if (skip) {
            DrawMeans<T, true>(cells, weights, blockSize * blockSize, cellWidth, cols, rows, xs,
                               part, mapping, out);
        } else {
            DrawMeans<T, false>(cells, weights, blockSize * blockSize, cellWidth, cols, rows, xs,
                                part, mapping, out);
        }
    };
    const auto drawRows = [&](const TSpan& part) {
        if (level == 0) {
            image.Visit([&](const auto* cells) {
                draw(cells, part);
                return 0;
            });
        } else {
            draw(pyramid.Level(level).cells.data(), part);
        }
    };
    // A large view is drawn in two halves at once, the lower one on a second thread.
    const std::int64_t shown = std::int64_t{xs.to - xs.from} * (ys.to - ys.from);
    if (shown < kTwoThreadsFrom / 4 || ys.to - ys.from < 2) {
        drawRows(ys);
        return;
    }
    TSpan upper = ys, lower = ys;
    upper.to = lower.from = ys.from + (ys.to - ys.from) / 2;
    auto second = std::async(std::launch::async, [&] { drawRows(lower); });
    try {
        drawRows(upper);
    } catch (...) {
        second.wait();
        throw;
    }
    second.get();
}

void RenderWholeGrey(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                     std::vector<std::uint8_t>& grey) {
    TRendered out;
    RenderViewport(image, pyramid, mapping, {0.5, 0.5, 1, image.Width(), image.Height(), 0}, out);
    const TRgbPalette plain = MakePalette(TPaletteKind::Grey);
    std::uint8_t table[256];
    for (std::size_t i = 0; i < 256; ++i) table[i] = plain[i][0];
    table[kNonFiniteIndex] = 0;
    for (std::uint8_t& index : out.indices) index = table[index];
    grey = std::move(out.indices);
}

}  // namespace korimo::inspect
