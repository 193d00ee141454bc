#include "export/area_scale.h"

#include <algorithm>
#include <stdexcept>

namespace korimo::exporter {

namespace {

// Along one axis, a source extent of n pixels shown as m <= n pixels. Measured in units of 1/m
// of a source pixel, source pixel s spans [s m, (s+1) m) and result pixel r spans [r n, (r+1) n).
// As m <= n, a source pixel meets one result pixel or two neighbours: First, the share of it in
// First, and the rest (m - Share) in First + 1, which is below m whenever the rest is not 0.
struct TOverlap {
    std::int32_t First;
    std::int32_t Share;
};

std::vector<TOverlap> Overlaps(std::int32_t n, std::int32_t m) {
    std::vector<TOverlap> overlaps(static_cast<std::size_t>(n));
    for (std::int32_t s = 0; s < n; ++s) {
        const std::int64_t start = std::int64_t{s} * m;
        const auto first = static_cast<std::int32_t>(start / n);
        const std::int64_t boundary = std::int64_t{first + 1} * n;
        const std::int64_t share = std::min(start + m, boundary) - start;
        overlaps[static_cast<std::size_t>(s)] = {first, static_cast<std::int32_t>(share)};
    }
    return overlaps;
}

// One source line summed across: for each result column and component, the sum of the source
// components weighted by their horizontal overlaps (at most 255 W).
void SumAcross(const TIndexedImage& image, std::int32_t y, std::int32_t width,
               const std::vector<TOverlap>& across, std::vector<std::uint32_t>& sums) {
    std::fill(sums.begin(), sums.end(), 0u);
    const std::uint8_t* line = image.Line(y);
    for (std::int32_t x = 0; x < image.Width; ++x) {
        const TRgb& c = image.Colours[line[x]];
        const auto [first, share] = across[static_cast<std::size_t>(x)];
        std::uint32_t* at = sums.data() + std::size_t{3} * static_cast<std::uint32_t>(first);
        const auto a = static_cast<std::uint32_t>(share);
        at[0] += a * c.Red;
        at[1] += a * c.Green;
        at[2] += a * c.Blue;
        const auto b = static_cast<std::uint32_t>(width) - a;
        if (b != 0) {
            at[3] += b * c.Red;
            at[4] += b * c.Green;
            at[5] += b * c.Blue;
        }
    }
}

void AddWeighted(const std::vector<std::uint32_t>& sums, std::uint32_t weight,
                 std::vector<std::uint64_t>& total) {
    for (std::size_t k = 0; k < sums.size(); ++k) total[k] += std::uint64_t{weight} * sums[k];
}

}  // namespace

TImageSize FitWithin(std::int32_t width, std::int32_t height, std::int32_t maxSize) {
    if (width <= maxSize && height <= maxSize) return {width, height};
    // round(a * maxSize / b), a half rounded up, at least 1.
    const auto proportional = [maxSize](std::int32_t a, std::int32_t b) {
        const std::int64_t twice = 2 * std::int64_t{a} * maxSize + b;
        return std::max<std::int32_t>(1, static_cast<std::int32_t>(twice / (2 * std::int64_t{b})));
    };
    if (width >= height) return {maxSize, proportional(height, width)};
    return {proportional(width, height), maxSize};
}

TRgbImage ScaleDown(const TIndexedImage& image, TImageSize size) {
    const std::int32_t w = size.Width;
    const std::int32_t h = size.Height;
    if (w < 1 || h < 1 || w > image.Width || h > image.Height) {
        throw std::invalid_argument("ScaleDown: the size must lie within the image's");
    }
    const std::vector<TOverlap> across = Overlaps(image.Width, w);
    const std::vector<TOverlap> down = Overlaps(image.Height, h);
    const std::uint64_t area = std::uint64_t{static_cast<std::uint32_t>(image.Width)} *
                               static_cast<std::uint32_t>(image.Height);

    TRgbImage result;
    result.Width = w;
    result.Height = h;
    result.Pixels.resize(std::size_t{3} * static_cast<std::size_t>(w) *
                         static_cast<std::size_t>(h));

    const std::size_t lineValues = std::size_t{3} * static_cast<std::size_t>(w);
    std::vector<std::uint32_t> sums(lineValues);
    std::vector<std::uint64_t> current(lineValues, 0);  // result line `line`
    std::vector<std::uint64_t> next(lineValues, 0);     // result line `line` + 1
    std::int32_t line = 0;
    const auto emit = [&](std::int32_t j) {
        std::uint8_t* out = result.Pixels.data() + static_cast<std::size_t>(j) * lineValues;
        for (std::size_t k = 0; k < lineValues; ++k) {
            out[k] = static_cast<std::uint8_t>((2 * current[k] + area) / (2 * area));
        }
    };
    for (std::int32_t y = 0; y < image.Height; ++y) {
        const auto [first, share] = down[static_cast<std::size_t>(y)];
        if (first != line) {  // result line `line` has had all its source lines
            emit(line);
            current.swap(next);
            std::fill(next.begin(), next.end(), 0u);
            line = first;
        }
        SumAcross(image, y, w, across, sums);
        AddWeighted(sums, static_cast<std::uint32_t>(share), current);
        const auto rest = static_cast<std::uint32_t>(h - share);
        if (rest != 0) AddWeighted(sums, rest, next);
    }
    emit(line);
    return result;
}

}  // namespace korimo::exporter
