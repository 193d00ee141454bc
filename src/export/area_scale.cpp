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

// The same overlaps seen from the result pixels: result pixel r holds source pixels
// FullBegin..FullEnd-1 whole (each with the weight m), and parts of the pixels next to them:
// Before (the pixel FullBegin - 1) with the weight BeforeShare and After (the pixel FullEnd) with
// AfterShare; a share of 0 means no such part.
struct TCover {
    std::int32_t FullBegin;
    std::int32_t FullEnd;
    std::int32_t BeforeShare;
    std::int32_t AfterShare;
};

std::vector<TCover> Covers(std::int32_t n, std::int32_t m) {
    std::vector<TCover> covers(static_cast<std::size_t>(m));
    for (std::int32_t r = 0; r < m; ++r) {
        const std::int64_t begin = std::int64_t{r} * n;  // in units of 1/m
        const std::int64_t end = begin + n;
        TCover& cover = covers[static_cast<std::size_t>(r)];
        cover.FullBegin = static_cast<std::int32_t>((begin + m - 1) / m);
        cover.FullEnd = static_cast<std::int32_t>(end / m);
        cover.BeforeShare = static_cast<std::int32_t>(std::int64_t{cover.FullBegin} * m - begin);
        cover.AfterShare = static_cast<std::int32_t>(end - std::int64_t{cover.FullEnd} * m);
    }
    return covers;
}

// The palette's colours packed for summing: red, green and blue in lanes of 21 bits of one 64-bit
// word, so that the colours of up to kPackedRun pixels add up in one addition each without a carry
// from one lane into the next.
using TPackedColours = std::array<std::uint64_t, 256>;
constexpr int kLaneBits = 21;
constexpr std::uint64_t kLaneMask = (std::uint64_t{1} << kLaneBits) - 1;
constexpr std::int32_t kPackedRun = static_cast<std::int32_t>(kLaneMask / 255);

TPackedColours PackColours(const TColourTable& colours) {
    TPackedColours packed{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        packed[i] = std::uint64_t{colours[i].Red} | std::uint64_t{colours[i].Green} << kLaneBits |
                    std::uint64_t{colours[i].Blue} << (2 * kLaneBits);
    }
    return packed;
}

struct TColourSum {
    std::uint32_t Red = 0, Green = 0, Blue = 0;

    void AddPacked(std::uint64_t sum) {
        Red += static_cast<std::uint32_t>(sum & kLaneMask);
        Green += static_cast<std::uint32_t>(sum >> kLaneBits & kLaneMask);
        Blue += static_cast<std::uint32_t>(sum >> (2 * kLaneBits));
    }
    void AddWeighted(std::uint64_t packed, std::uint32_t weight) {
        TColourSum one;
        one.AddPacked(packed);
        Red += weight * one.Red;
        Green += weight * one.Green;
        Blue += weight * one.Blue;
    }
};

// The colours of pixels begin..end-1 of line, summed.
TColourSum SumOfRun(const std::uint8_t* line, std::int32_t begin, std::int32_t end,
                    const TPackedColours& packed) {
    TColourSum sum;
    while (begin < end) {
        const std::int32_t stop = std::min(end, begin + kPackedRun);
        std::uint64_t lanes = 0;
        for (std::int32_t x = begin; x < stop; ++x) lanes += packed[line[x]];
        sum.AddPacked(lanes);
        begin = stop;
    }
    return sum;
}

// One source line summed across: for each result column and component, the sum of the source
// components weighted by their horizontal overlaps (at most 255 W).
void SumAcross(const TIndexedImage& image, std::int32_t y, const std::vector<TCover>& across,
               const TPackedColours& packed, std::vector<std::uint32_t>& sums) {
    const std::uint8_t* line = image.Line(y);
    const auto width = static_cast<std::uint32_t>(across.size());
    std::uint32_t* out = sums.data();
    for (const TCover& cover : across) {
        TColourSum sum = SumOfRun(line, cover.FullBegin, cover.FullEnd, packed);
        sum.Red *= width;
        sum.Green *= width;
        sum.Blue *= width;
        if (cover.BeforeShare != 0) {
            sum.AddWeighted(packed[line[cover.FullBegin - 1]],
                            static_cast<std::uint32_t>(cover.BeforeShare));
        }
        if (cover.AfterShare != 0) {
            sum.AddWeighted(packed[line[cover.FullEnd]],
                            static_cast<std::uint32_t>(cover.AfterShare));
        }
        out[0] = sum.Red;
        out[1] = sum.Green;
        out[2] = sum.Blue;
        out += 3;
    }
}

void AddWeighted(const std::vector<std::uint32_t>& sums, std::uint32_t weight,
                 std::vector<std::uint64_t>& total) {
    for (std::size_t k = 0; k < sums.size(); ++k) total[k] += std::uint64_t{weight} * sums[k];
}

// A line's weighted sums, at most 255 W, are held in 32 bits.
constexpr std::int32_t kMaxSide = 1 << 24;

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
    if (w < 1 || h < 1 || w > image.Width || h > image.Height || image.Width > kMaxSide ||
        image.Height > kMaxSide) {
        throw std::invalid_argument("ScaleDown: the size must lie within the image's");
    }
    const std::vector<TCover> across = Covers(image.Width, w);
    const std::vector<TOverlap> down = Overlaps(image.Height, h);
    const TPackedColours packed = PackColours(image.Colours);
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
        SumAcross(image, y, across, packed, sums);
        AddWeighted(sums, static_cast<std::uint32_t>(share), current);
        const auto rest = static_cast<std::uint32_t>(h - share);
        if (rest != 0) AddWeighted(sums, rest, next);
    }
    emit(line);
    return result;
}

}  // namespace korimo::exporter
