/*
 * Smooths pixel values with a small kernel, either for a rectangle of the image or for what a
 * viewport shows. Both paths check the settings, widen the wanted region by the kernel's reach,
 * fetch it as floats with NaN for no value, smooth it and cut the margin off again. The viewport
 * path works on the cells of a reduced image when zoomed out and hands the result to the ordinary
 * renderer as a small image of its own. The smoothing passes share per-thread buffers that keep
 * their old contents between calls.
 */
#include "inspect/smoothing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "inspect/pixel_rows.h"

namespace korimo::inspect {

namespace {

// Marks a cell without a value, in the fields read from an image as in the smoothed ones.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// With kernel None the radius and sigma are not looked at, so they may hold anything.
void CheckSmoothing(const TSmoothing& s) {
    if (s.kernel == TSmoothingKernel::None) return;
    if (s.radius < kMinSmoothingRadius || s.radius > kMaxSmoothingRadius)
        throw std::logic_error("smoothing radius outside 1..10");
    // Written as a negation so that a NaN sigma is refused as well; sigma counts for the Gaussian
    // alone.
    if (s.kernel == TSmoothingKernel::Gaussian && !(s.sigma > 0))
        throw std::logic_error("smoothing sigma not above 0");
}

// Working buffers kept by each thread from one call to the next: a view smoothed again and again
// then takes no fresh memory, whose pages the system would clear each time.
template <class T>
T* Scratch(std::vector<T>& buffer, std::size_t n) {
    // The buffer grows but never shrinks, and what an earlier call left in it is still there: the
    // caller must write each element before reading it. A later, larger request on the same buffer
    // may move it and invalidate the pointer.
    if (buffer.size() < n) buffer.resize(n);
    return buffer.data();
}

// The separable kernels: the weighted sums of the finite values and of their weights along
// the rows, then along the columns.
void SmoothSeparable(const float* in, int width, int height, const std::vector<float>& weights,
                     float* out) {
    thread_local std::vector<float> sumsBuffer, totalsBuffer, rowBuffer;
    const int h = static_cast<int>(weights.size() / 2);
    const auto w = static_cast<std::size_t>(width);
    // h extra columns on both sides let the kernel run over the row's ends without a bounds test
    // in the inner loop.
    const std::size_t padded = w + 2 * static_cast<std::size_t>(h);
    float* sums = Scratch(sumsBuffer, w * static_cast<std::size_t>(height));
    float* totals = Scratch(totalsBuffer, w * static_cast<std::size_t>(height));
    // One buffer holds four runs: the padded values, the padded finite flags, and the two sums of
    // w columns that the column pass uses.
    float* value = Scratch(rowBuffer, 2 * padded + 2 * w);
    float* finite = value + padded;
    // Clears the padding once for all rows, since the loop below overwrites just the w columns in
    // the middle. Left-over numbers there would leak into the edge pixels.
    std::fill(value, value + 2 * padded, 0.0f);
    for (int y = 0; y < height; ++y) {
        const float* row = in + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x) {
            const bool ok = std::isfinite(row[x]);
            value[x + static_cast<std::size_t>(h)] = ok ? row[x] : 0.0f;
            finite[x + static_cast<std::size_t>(h)] = ok ? 1.0f : 0.0f;
        }
        float* s = sums + static_cast<std::size_t>(y) * w;
        float* t = totals + static_cast<std::size_t>(y) * w;
        std::fill(s, s + w, 0.0f);
        std::fill(t, t + w, 0.0f);
        // v[x] is the value at column x + k - h, so with h = 1 the steps k = 0, 1, 2 add the left
        // neighbour, the pixel itself and the right one. Going through the whole row for each
        // weight keeps the inner loop a plain multiply and add.
        for (int k = 0; k <= 2 * h; ++k) {
            const float g = weights[static_cast<std::size_t>(k)];
            const float* v = value + k;
            const float* f = finite + k;
            for (std::size_t x = 0; x < w; ++x) {
                s[x] += g * v[x];
                t[x] += g * f[x];
            }
        }
    }
    float* s = finite + padded;
    float* t = s + w;
    for (int y = 0; y < height; ++y) {
        std::fill(s, s + w, 0.0f);
        std::fill(t, t + w, 0.0f);
        for (int k = -h; k <= h; ++k) {
            const int yy = y + k;
            // A row outside the image adds neither value nor weight, which has the same effect as
            // the zero padding along the rows.
            if (yy < 0 || yy >= height) continue;
            const float g = weights[static_cast<std::size_t>(k + h)];
            const float* rs = sums + static_cast<std::size_t>(yy) * w;
            const float* rt = totals + static_cast<std::size_t>(yy) * w;
            for (std::size_t x = 0; x < w; ++x) {
                s[x] += g * rs[x];
                t[x] += g * rt[x];
            }
        }
        float* o = out + static_cast<std::size_t>(y) * w;
        // Dividing by the weights that really took part means they need not add up to 1. In the
        // corner of a finite image a boxcar with h = 1 sums four values and divides by 4, not 9.
        for (std::size_t x = 0; x < w; ++x) o[x] = t[x] > 0 ? s[x] / t[x] : kNaN;
    }
}

// The tophat: per row of the disk a run of the row, from sums along the rows, which are padded
// with h columns of nothing on either side.
void SmoothTophat(const float* in, int width, int height, double radius, float* out) {
    thread_local std::vector<double> prefixBuffer, rowBuffer;
    const int h = static_cast<int>(std::floor(radius));
    const auto w = static_cast<std::size_t>(width);
    const auto hs = static_cast<std::size_t>(h);
    // One entry more than the padded row has columns, because a running sum needs one before the
    // first column and one after the last.
    const std::size_t stride = w + 2 * hs + 1;
    // sum[y][k], count[y][k]: the finite values of padded row y left of column k, and their number.
    double* sum = Scratch(prefixBuffer, 2 * stride * static_cast<std::size_t>(height));
    double* count = sum + stride * static_cast<std::size_t>(height);
    for (int y = 0; y < height; ++y) {
        const float* row = in + static_cast<std::size_t>(y) * w;
        double* s = sum + static_cast<std::size_t>(y) * stride;
        double* c = count + static_cast<std::size_t>(y) * stride;
        for (std::size_t k = 0; k <= hs; ++k) s[k] = c[k] = 0;
        for (std::size_t x = 0; x < w; ++x) {
            // A value that is not finite must enter as 0: a single NaN in a running sum would
            // spoil each later column of the row.
            const bool ok = std::isfinite(row[x]);
            s[hs + x + 1] = s[hs + x] + (ok ? row[x] : 0.0);
            c[hs + x + 1] = c[hs + x] + (ok ? 1.0 : 0.0);
        }
        // The right padding repeats the last sum, so a run that reaches past the row's end gains
        // nothing there.
        for (std::size_t k = hs + w + 1; k < stride; ++k) {
            s[k] = s[k - 1];
            c[k] = c[k - 1];
        }
    }
    // Half the width of the disk at each row offset k. Radius 3 gives 3 at k = 0, 2 at k = 1 and
    // 2, and 0 at k = 3. The 1e-12 keeps a root that falls just short of a whole number from
    // losing a column.
    std::vector<std::size_t> half(2 * hs + 1);
    for (int k = -h; k <= h; ++k)
        half[static_cast<std::size_t>(k + h)] = static_cast<std::size_t>(
            std::floor(std::sqrt(radius * radius - double(k) * k) + 1e-12));
    double* s = Scratch(rowBuffer, 2 * w);
    double* c = s + w;
    for (int y = 0; y < height; ++y) {
        std::fill(s, s + 2 * w, 0.0);
        for (int k = -h; k <= h; ++k) {
            const int yy = y + k;
            if (yy < 0 || yy >= height) continue;
            const std::size_t hx = half[static_cast<std::size_t>(k + h)];
            const std::size_t at = static_cast<std::size_t>(yy) * stride;
            // The run from column x - hx to x + hx is the difference of two running sums, so its
            // cost does not depend on its length. In padded columns it starts at hs + x - hx and
            // ends before hs + x + hx + 1, which stays within stride because hx is at most h.
            const double* rightS = sum + at + hs + hx + 1;
            const double* leftS = sum + at + hs - hx;
            const double* rightC = count + at + hs + hx + 1;
            const double* leftC = count + at + hs - hx;
            for (std::size_t x = 0; x < w; ++x) {
                s[x] += rightS[x] - leftS[x];
                c[x] += rightC[x] - leftC[x];
            }
        }
        float* o = out + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 0; x < w; ++x)
            o[x] = c[x] > 0 ? static_cast<float>(s[x] / c[x]) : kNaN;
    }
}

}  // namespace

void SmoothField(const float* in, int width, int height, TSmoothingKernel kernel, double radius,
                 double sigma, float* out) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const int h = static_cast<int>(std::floor(radius + 1e-9));
    // Below a radius of 1 the kernel covers the centre alone, so the values pass through and a NaN
    // is not filled from its neighbours. Radius 3 on cells of side 4 is 0.75 and ends here.
    if (kernel == TSmoothingKernel::None || h < 1 || n == 0) {
        for (std::size_t i = 0; i < n; ++i) out[i] = std::isfinite(in[i]) ? in[i] : kNaN;
        return;
    }
    if (kernel == TSmoothingKernel::Tophat) {
        SmoothTophat(in, width, height, radius, out);
        return;
    }
    // Weights for the offsets -h..h along one axis, the centre at index h. The boxcar keeps them
    // all at 1.
    std::vector<float> weights(static_cast<std::size_t>(2 * h + 1), 1.0f);
    // The product of the row and column weights gives the two-dimensional Gaussian. With sigma 1.5
    // the centre weighs 1 and offset 3 weighs exp(-2), about 0.135.
    if (kernel == TSmoothingKernel::Gaussian) {
        for (int k = -h; k <= h; ++k)
            weights[static_cast<std::size_t>(k + h)] =
                static_cast<float>(std::exp(-0.5 * k * k / (sigma * sigma)));
    }
    SmoothSeparable(in, width, height, weights, out);
}

int RenderLevel(double zoom) {
    if (zoom >= 1) return 0;
    return std::clamp(static_cast<int>(std::floor(std::log2(1 / zoom) + 1e-9)), 0, kPyramidLevels);
}

std::vector<float> LevelValues(const TRawImage& image, const TPyramid& pyramid, int level, int c0,
                               int r0, int width, int height) {
    std::vector<float> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // c0 and r0 count from 0, the image's rectangle from 1 with both ends included, hence the + 1
    // here and the y - 1 - r0 below. The pyramid is not touched at this level.
    if (level == 0) {
        ForEachRow(image, {c0 + 1, r0 + 1, c0 + width, r0 + height},
                   [&](const auto* row, std::size_t n, int y) {
                       float* o = out.data() + static_cast<std::size_t>(y - 1 - r0) *
                                                   static_cast<std::size_t>(width);
                       for (std::size_t i = 0; i < n; ++i) {
                           const auto v = static_cast<float>(row[i]);
                           // Tested after the conversion to float, so a value that becomes
                           // infinite there turns into NaN too.
                           o[i] = std::isfinite(v) ? v : kNaN;
                       }
                   });
        return out;
    }
    // The region is not clipped here: the caller must keep it within the level, or the copy reads
    // past a row or the array.
    const TPyramidLevel& l = pyramid.Level(level);
    for (int r = 0; r < height; ++r) {
        const float* cells = l.cells.data() +
                             static_cast<std::size_t>(r0 + r) * static_cast<std::size_t>(l.width) +
                             static_cast<std::size_t>(c0);
        std::copy(cells, cells + width,
                  out.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(width));
    }
    return out;
}

std::vector<float> SmoothImage(const TRawImage& image, TPixelRect rect,
                               const TSmoothing& smoothing) {
    CheckSmoothing(smoothing);
    rect = image.Clip(rect.Ordered());
    if (rect.Empty()) return {};
    const int m = smoothing.kernel == TSmoothingKernel::None ? 0 : smoothing.radius;
    // Without the margin, pixels at the rectangle's border would miss neighbours that the image
    // does have, and their values would depend on the rectangle asked for.
    const int fx0 = std::max(rect.x0 - m, 1), fy0 = std::max(rect.y0 - m, 1);
    const int fx1 = std::min(rect.x1 + m, image.Width()),
              fy1 = std::min(rect.y1 + m, image.Height());
    const int fw = fx1 - fx0 + 1, fh = fy1 - fy0 + 1;
    // An empty pyramid is enough, since level 0 reads the image itself.
    const TPyramid none;
    const std::vector<float> field = LevelValues(image, none, 0, fx0 - 1, fy0 - 1, fw, fh);
    std::vector<float> smoothed(field.size());
    SmoothField(field.data(), fw, fh, smoothing.kernel, smoothing.radius, smoothing.sigma,
                smoothed.data());
    const int w = rect.x1 - rect.x0 + 1, h = rect.y1 - rect.y0 + 1;
    std::vector<float> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Skips the margin, which is narrower at the image's edge: with x0 = 2 and radius 3 the
        // field starts at column 1, so one column is skipped, not three.
        const float* from =
            smoothed.data() +
            static_cast<std::size_t>(y + rect.y0 - fy0) * static_cast<std::size_t>(fw) +
            static_cast<std::size_t>(rect.x0 - fx0);
        std::copy(from, from + w,
                  out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w));
    }
    return out;
}

void RenderSmoothedViewport(const TRawImage& image, const TPyramid& pyramid,
                            const TGreyMapping& mapping, const TViewport& viewport,
                            const TSmoothing& smoothing, TRendered& out) {
    CheckSmoothing(smoothing);
    const double zoom = viewport.zoom;
    // The negated range test also catches a NaN zoom. These cases go to the plain renderer
    // unsmoothed.
    if (smoothing.kernel == TSmoothingKernel::None || image.Pixels() == 0 ||
        !(zoom >= kMinZoom && zoom <= kMaxZoom) || viewport.width <= 0 || viewport.height <= 0) {
        RenderViewport(image, pyramid, mapping, viewport, out);
        return;
    }
    const int level = RenderLevel(zoom);
    const int side = 1 << level;
    const int cellsW = level == 0 ? image.Width() : pyramid.Level(level).width;
    const int cellsH = level == 0 ? image.Height() : pyramid.Level(level).height;
    // The cells that the viewport covers, and one more on each side.
    const auto cells = [&](double origin, int device, int count, int& first, int& last) {
        // Pixel 1 begins at coordinate 0.5, so origin - 0.5 is the distance from the image's edge.
        // Origin 10.5 with side 4 gives 2.5, cell 2, and first = 1 with the extra cell.
        const double a = std::floor((origin - 0.5) / side) - 1;
        const double b = std::floor((origin + device / zoom - 0.5) / side) + 1;
        // Clamped while still a double, so that an origin far off the image cannot overflow the
        // int. The return value tests the unclamped ends and is false when the range misses the
        // image.
        first = static_cast<int>(std::clamp(a, 0.0, count - 1.0));
        last = static_cast<int>(std::clamp(b, 0.0, count - 1.0));
        return a <= count - 1.0 && b >= 0;
    };
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!cells(viewport.originX, viewport.width, cellsW, c0, c1) ||
        !cells(viewport.originY, viewport.height, cellsH, r0, r1)) {
        RenderViewport(image, pyramid, mapping, viewport, out);
        return;
    }
    // Radius in cells: 10 pixels at side 8 are 1.25 cells, a margin of one. The margin rounds as
    // SmoothField does, so it covers the kernel's reach.
    const double radius = static_cast<double>(smoothing.radius) / side;
    const int margin = static_cast<int>(std::floor(radius + 1e-9));
    const int fc0 = std::max(c0 - margin, 0), fr0 = std::max(r0 - margin, 0);
    const int fc1 = std::min(c1 + margin, cellsW - 1), fr1 = std::min(r1 + margin, cellsH - 1);
    const int fw = fc1 - fc0 + 1, fh = fr1 - fr0 + 1;
    const std::vector<float> field = LevelValues(image, pyramid, level, fc0, fr0, fw, fh);
    std::vector<float> smoothed(field.size());
    SmoothField(field.data(), fw, fh, smoothing.kernel, radius, smoothing.sigma / side,
                smoothed.data());
    const int sw = c1 - c0 + 1, sh = r1 - r0 + 1;
    std::vector<float> part(static_cast<std::size_t>(sw) * static_cast<std::size_t>(sh));
    for (int r = 0; r < sh; ++r) {
        const float* from = smoothed.data() +
                            static_cast<std::size_t>(r + r0 - fr0) * static_cast<std::size_t>(fw) +
                            static_cast<std::size_t>(c0 - fc0);
        std::copy(from, from + sw,
                  part.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(sw));
    }
    // The new image is built from the bytes of part, which is declared before it and so outlives
    // it.
    const TRawImage sub = TRawImage::FromValues(
        32, sw, sh,
        {reinterpret_cast<const std::uint8_t*>(part.data()), part.size() * sizeof(float)});
    const TPyramid subPyramid(sub);
    TViewport view = viewport;
    // Moves the origin into the small image's coordinates, where cell c0 is pixel 1. Origin 10.5
    // with side 4 and c0 = 1 becomes 2.0, the middle of cell 2, as before.
    view.originX = (viewport.originX - 0.5) / side - c0 + 0.5;
    view.originY = (viewport.originY - 0.5) / side - r0 + 0.5;
    // A cell spans side image pixels, so the zoom grows by that factor and the picture keeps its
    // scale on the device.
    view.zoom = zoom * side;
    RenderViewport(sub, subPyramid, mapping, view, out);
}

}  // namespace korimo::inspect
