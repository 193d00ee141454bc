/*
 * Turns pixel values, or the display range found for the preview, into a low and a high cut, and
 * maps a value to its place between two cuts. The z-scale runs in steps: count the counted values
 * of the rectangle, draw an evenly strided sample, then sort it and fit a line. The percentile and
 * min/max rules read ordered values instead of pixels. Cuts that came out as NaN have to go
 * through UsableCuts before TCutPosition, whose constructor throws on them.
 */
#include "inspect/cuts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "inspect/pixel_rows.h"
#include "korimolib/display_range.h"
#include "korimolib/oes_reader.h"
#include "rtl/memory_stream.h"

namespace korimo::inspect {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NaN is tested first because std::clamp would hand it back unchanged: its comparisons with both
// limits are false.
double UsableCut(double cut) {
    if (std::isnan(cut)) return 0;
    return std::clamp(cut, std::numeric_limits<double>::lowest(),
                      std::numeric_limits<double>::max());
}
}  // namespace

TCuts UsableCuts(TCuts cuts) {
    return {UsableCut(cuts.low), UsableCut(cuts.high)};
}

// Reversed cuts need no case of their own: the scale turns negative, and the position is still 0
// at low and 1 at high.
TCutPosition::TCutPosition(const TCuts& cuts) {
    if (!std::isfinite(cuts.low) || !std::isfinite(cuts.high))
        throw std::logic_error("TCutPosition: the cuts must be finite");
    const double width = cuts.high - cuts.low;
    if (width == 0) {
        low_ = cuts.low;
        scale_ = std::numeric_limits<double>::infinity();
        return;
    }
    // For cuts of -1e308 and 1e308 the distance is infinite. Halved, they are 1e308 apart, and the
    // value 0 comes out at about 0.5.
    if (!std::isfinite(width)) {
        factor_ = 0.5;
    } else if (std::fabs(width) < std::numeric_limits<double>::min()) {
        // The smallest distance, 2^-1074, would need the reciprocal 2^1074, which no double holds;
        // scaled up it needs 2^974.
        factor_ = 0x1p100;
    }
    low_ = cuts.low * factor_;
    scale_ = 1 / (cuts.high * factor_ - low_);
}

// The sample must hold no NaN, which would break the ordering std::sort relies on. The smallest
// and largest sample are the result unless enough points survive the clipping to trust the line.
TCuts ZScaleOfSample(std::vector<double> samples, const TZScaleParameters& p) {
    std::sort(samples.begin(), samples.end());
    const auto npix = static_cast<std::int64_t>(samples.size());
    if (npix == 0) return {kNaN, kNaN};
    double vmin = samples.front();
    double vmax = samples.back();

    // The line fitted to the sorted sample, with k-sigma clipping of the points far from it and
    // their neighbours.
    const std::int64_t minpix =
        std::max<std::int64_t>(p.minPixels, static_cast<std::int64_t>(double(npix) * p.maxReject));
    // With the default parameters 1000 samples give a minpix of 500 and an ngrow of 10; below 200
    // samples ngrow is 1, so a bad point spoils only itself.
    const std::int64_t ngrow =
        std::max<std::int64_t>(1, static_cast<std::int64_t>(double(npix) * 0.01));
    std::vector<char> bad(static_cast<std::size_t>(npix), 0);
    std::vector<char> grown(bad.size());
    std::int64_t ngoodpix = npix;
    // One more than the sample size, so that the first pass is not taken for one without progress.
    std::int64_t lastNgoodpix = npix + 1;
    double slope = 0;
    for (int iteration = 0; iteration < p.maxIterations; ++iteration) {
        // Ends when the last pass left as many good points as before, or when too few are left. A
        // sample smaller than minpix gets no pass at all.
        if (ngoodpix >= lastNgoodpix || ngoodpix < minpix) break;
        // Least squares over the good points (numpy's polyfit with weights 0 and 1).
        double sx = 0, sy = 0, n = 0;
        for (std::int64_t i = 0; i < npix; ++i) {
            if (bad[static_cast<std::size_t>(i)]) continue;
            sx += static_cast<double>(i);
            sy += samples[static_cast<std::size_t>(i)];
            n += 1;
        }
        const double mx = sx / n;
        const double my = sy / n;
        double sxx = 0, sxy = 0;
        for (std::int64_t i = 0; i < npix; ++i) {
            if (bad[static_cast<std::size_t>(i)]) continue;
            const double dx = static_cast<double>(i) - mx;
            sxx += dx * dx;
            sxy += dx * (samples[static_cast<std::size_t>(i)] - my);
        }
        // A single good point has no spread in x; slope 0 avoids dividing 0 by 0.
        slope = sxx > 0 ? sxy / sxx : 0;
        const double intercept = my - slope * mx;
        // The population standard deviation of the good points' residuals.
        std::vector<double> flat(samples.size());
        double sum = 0;
        for (std::int64_t i = 0; i < npix; ++i) {
            const auto u = static_cast<std::size_t>(i);
            flat[u] = samples[u] - (slope * static_cast<double>(i) + intercept);
            if (!bad[u]) sum += flat[u];
        }
        const double mean = sum / n;
        double squares = 0;
        for (std::size_t u = 0; u < flat.size(); ++u) {
            if (!bad[u]) squares += (flat[u] - mean) * (flat[u] - mean);
        }
        const double threshold = p.kRej * std::sqrt(squares / n);
        for (std::size_t u = 0; u < flat.size(); ++u) {
            // Points rejected earlier stay bad even if they now lie near the line. The comparisons
            // are strict, so a perfect fit with threshold 0 rejects nothing.
            if (flat[u] < -threshold || flat[u] > threshold) bad[u] = 1;
        }
        // Each bad point spoils ngrow points around it: (ngrow - 1) / 2 before, ngrow / 2 after.
        std::fill(grown.begin(), grown.end(), 0);
        // The growth goes into a second array; marking bad itself would let freshly spoiled points
        // spread further in the same pass. Each range contains j, so the swap below loses no bad
        // point. With ngrow 10, point 50 spoils 46 to 55.
        for (std::int64_t j = 0; j < npix; ++j) {
            if (!bad[static_cast<std::size_t>(j)]) continue;
            const std::int64_t from = std::max<std::int64_t>(0, j - (ngrow - 1) / 2);
            const std::int64_t to = std::min<std::int64_t>(npix - 1, j + ngrow / 2);
            for (std::int64_t i = from; i <= to; ++i) grown[static_cast<std::size_t>(i)] = 1;
        }
        bad.swap(grown);
        lastNgoodpix = ngoodpix;
        ngoodpix = std::count(bad.begin(), bad.end(), 0);
    }

    if (ngoodpix >= minpix) {
        // A contrast of 0.25 makes the line four times as steep and so widens the cuts; 0 or less
        // leaves the slope alone.
        if (p.contrast > 0) slope /= p.contrast;
        const std::int64_t center = (npix - 1) / 2;
        const double median = npix % 2 == 1 ? samples[static_cast<std::size_t>(center)]
                                            : (samples[static_cast<std::size_t>(center)] +
                                               samples[static_cast<std::size_t>(center) + 1]) /
                                                  2;
        // The cuts are the heights of the line through the median near both ends of the sample,
        // kept within its extremes. With 1000 samples, median 100 and a fitted slope of 0.01, the
        // steeper slope is 0.04 and the cuts are 100 - 498 * 0.04 = 80.08 and 100 + 501 * 0.04 =
        // 120.04.
        vmin = std::max(vmin, median - static_cast<double>(center - 1) * slope);
        vmax = std::min(vmax, median + static_cast<double>(npix - center) * slope);
    }
    return {vmin, vmax};
}

TCuts ZScaleCuts(const TRawImage& image, TPixelRect rect, const TZScaleParameters& p) {
    rect = image.Clip(rect);
    std::int64_t count = 0;
    ForEachRow(image, rect, [&](const auto* row, std::size_t n, int) {
        for (std::size_t i = 0; i < n; ++i) count += IsCounted(row[i]) ? 1 : 0;
    });
    return ZScaleCuts(image, rect, count, p);
}

// count must be that of the clipped rectangle, since its equality with the pixel number below
// decides whether pixels are taken without testing them.
TCuts ZScaleCuts(const TRawImage& image, TPixelRect rect, std::int64_t count,
                 const TZScaleParameters& p) {
    rect = image.Clip(rect);
    // The counted values are numbered in pixel order; the sample takes numbers 0, stride, ...
    const auto stride = static_cast<std::int64_t>(
        std::max(1.0, static_cast<double>(count) / static_cast<double>(p.nSamples)));
    // Rounded up, as number 0 is taken too, then capped: 2500 values and 1000 samples give stride
    // 2 and 1250 candidates, of which the first 1000 are kept, up to number 1998. A count of 0
    // gives an empty sample and so NaN cuts.
    const std::int64_t wanted = std::min<std::int64_t>((count + stride - 1) / stride, p.nSamples);
    std::vector<double> sample;
    sample.reserve(static_cast<std::size_t>(wanted));
    if (count == rect.Pixels()) {
        // Every value counts: number k is the pixel k of the rectangle.
        const std::int64_t width = rect.x1 - rect.x0 + 1;
        for (std::int64_t k = 0; k < wanted; ++k) {
            const std::int64_t at = k * stride;
            // In a rectangle 100 wide, number 250 is column 50 of row 2, both from 0.
            sample.push_back(image.Value(rect.x0 + static_cast<int>(at % width),
                                         rect.y0 + static_cast<int>(at / width)));
        }
    } else {
        std::int64_t skip = 0;  // counted values to pass before the next one taken
        ForEachRow(image, rect, [&](const auto* row, std::size_t n, int) {
            for (std::size_t i = 0; i < n && std::ssize(sample) < wanted; ++i) {
                if (!IsCounted(row[i])) continue;
                // The decrement leaves -1 when a value is taken, hence the reset: stride 3 takes
                // numbers 0, 3 and 6.
                if (skip-- == 0) {
                    sample.push_back(static_cast<double>(row[i]));
                    skip = stride - 1;
                }
            }
        });
    }
    return ZScaleOfSample(std::move(sample), p);
}

TCuts PercentileCuts(const TOrderedValues& values, double percent) {
    // 99.5 percent leaves 0.25 on each side, so the percentiles are 0.25 and 99.75.
    const double lower = (100 - percent) * 0.5;
    const double upper = 100 - lower;
    return {values.Percentile(lower), values.Percentile(upper)};
}

TCuts MinMaxCuts(const TOrderedValues& values) {
    if (values.Count() == 0) return {kNaN, kNaN};
    return {values.Min(), values.Max()};
}

// On a quiet failure the range stays 0 to 0, so callers must look at Failed before using it. The
// other values read are dropped.
TPreviewRange ReadPreviewRange(const std::string& Path, bool& Failed) {
    rtl::TMemoryStream samples;
    std::int16_t rows = 0, columns = 0, minSample = 0, maxSample = 0;
    float yeMoDa = 0, hoMiSe = 0, integration = 0, temperature = 0;
    TRemarks remarks;
    TOESHeader header{};
    ReadOESFile(Path, samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe, integration,
                temperature, remarks, header, Failed);
    TPreviewRange range;
    if (!Failed) FindDisplayRange(samples, rows, columns, range.low, range.high);
    return range;
}

TCuts PreviewCuts(const TOESHeader& header, const TPreviewRange& range) {
    return {RawValueOfSample(header, range.low), RawValueOfSample(header, range.high)};
}

TCuts PreviewCuts(const TRawImage& image, const TPreviewRange& range) {
    const TCuts cuts = PreviewCuts(image.Header(), range);
    if (range.low != range.high) return cuts;
    bool found = false, one = true;
    double value = 0;
    const TPixelRect whole = image.Whole();
    // The pointer serves only to name the pixel type for ForEachRowOf.
    image.Visit([&](const auto* values) {
        using T = std::remove_cvref_t<decltype(*values)>;
        ForEachRowOf<T>(image, whole, [&](const T* row, std::size_t n, int) {
            for (std::size_t i = 0; i < n && one; ++i) {
                if (!IsCounted(row[i])) continue;
                const auto v = static_cast<double>(row[i]);
                // The first counted value passes unchecked. Once one is false the loop condition
                // ends this row and each later one at its start.
                one = !found || v == value;
                value = v;
                found = true;
            }
        });
        return 0;
    });
    // A float image of nothing but 12.5 gives 12.5 for both cuts; with no counted value the
    // header's cuts stand.
    return found && one ? TCuts{value, value} : cuts;
}

}  // namespace korimo::inspect
