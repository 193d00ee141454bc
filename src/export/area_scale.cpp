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

// The colours packed for summing: red, green and blue in lanes of 21 bits of one 64-bit word, so
// that the colours of up to kPackedRun pixels add up in one addition each without a carry from
// one lane into the next.
using TPackedColours = std::vector<std::uint64_t>;
constexpr int kLaneBits = 21;
constexpr std::uint64_t kLaneMask = (std::uint64_t{1} << kLaneBits) - 1;
constexpr std::int32_t kPackedRun = static_cast<std::int32_t>(kLaneMask / 255);

TPackedColours PackColours(const std::vector<TRgb>& colours) {
    TPackedColours packed(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        packed[i] = std::uint64_t{colours[i].Red} | std::uint64_t{colours[i].Green} << kLaneBits |
                    std::uint64_t{colours[i].Blue} << (2 * kLaneBits);
    }
    return packed;
}

// The packed colours of pixels begin..end-1 of line, at most kPackedRun of them, in two sums fed
// in turn, so that the additions of neighbouring pixels need not wait for each other.
std::uint64_t PackedRun(const std::uint16_t* line, std::int32_t begin, std::int32_t end,
                        const std::uint64_t* packed) {
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
    std::int32_t x = begin;
    for (; x + 2 <= end; x += 2) {
        even += packed[line[x]];
        odd += packed[line[x + 1]];
    }
    if (x < end) even += packed[line[x]];
    return even + odd;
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
TColourSum SumOfRun(const std::uint16_t* line, std::int32_t begin, std::int32_t end,
                    const TPackedColours& packed) {
    TColourSum sum;
    while (begin < end) {
        const std::int32_t stop = std::min(end, begin + kPackedRun);
        sum.AddPacked(PackedRun(line, begin, stop, packed.data()));
        begin = stop;
    }
    return sum;
}

// One source line summed across: for each result column and component, the sum of the source
// components weighted by their horizontal overlaps (at most 255 W).
void SumAcross(const TValueImage& image, std::int32_t y, const std::vector<TCover>& across,
               const TPackedColours& packed, std::vector<std::uint32_t>& sums) {
    const std::uint16_t* line = image.Line(y);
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

// The source lines that lie whole inside one result line (every line when the height shrinks by
// a whole factor) all have the same weight down, so their colours are summed packed, for each
// result column in three parts that each have one weight across: its whole pixels, the pixel cut
// before them and the one cut after. Weighed and added to the result line only when that is
// complete or a lane is about to fill.
class THeldLines {
public:
    THeldLines(const std::vector<TCover>& across, std::int32_t width, std::int32_t weightDown)
        : across_(across), parts_(across.size()), width_(width), weightDown_(weightDown) {
        std::int32_t longest = 1;
        for (const TCover& cover : across) {
            longest = std::max(longest, cover.FullEnd - cover.FullBegin);
        }
        // A run longer than a packed sum holds is summed in parts, one line at a time.
        capacity_ = longest <= kPackedRun ? kPackedRun / longest : 0;
    }

    // Whether lines can be held at all.
    bool Holds() const { return capacity_ > 0; }

    // Holds line; first adds the lines held so far to total when a lane could fill.
    void Add(const std::uint16_t* line, const TPackedColours& packed,
             std::vector<std::uint64_t>& total) {
        if (held_ == capacity_) AddTo(total);
        TParts* part = parts_.data();
        for (const TCover& cover : across_) {
            part->Full += PackedRun(line, cover.FullBegin, cover.FullEnd, packed.data());
            if (cover.BeforeShare != 0) part->Before += packed[line[cover.FullBegin - 1]];
            if (cover.AfterShare != 0) part->After += packed[line[cover.FullEnd]];
            ++part;
        }
        ++held_;
    }

    // Adds the lines held to total, weighed, and holds none.
    void AddTo(std::vector<std::uint64_t>& total) {
        if (held_ == 0) return;
        std::uint64_t* out = total.data();
        for (std::size_t k = 0; k < parts_.size(); ++k) {
            const TCover& cover = across_[k];
            TParts& part = parts_[k];
            const auto add = [&](std::uint64_t lanes, std::uint64_t weightAcross) {
                const std::uint64_t weight = weightAcross * static_cast<std::uint64_t>(weightDown_);
                out[0] += weight * (lanes & kLaneMask);
                out[1] += weight * (lanes >> kLaneBits & kLaneMask);
                out[2] += weight * (lanes >> (2 * kLaneBits));
            };
            add(part.Full, static_cast<std::uint64_t>(width_));
            add(part.Before, static_cast<std::uint64_t>(cover.BeforeShare));
            add(part.After, static_cast<std::uint64_t>(cover.AfterShare));
            part = {};
            out += 3;
        }
        held_ = 0;
    }

private:
    struct TParts {
        std::uint64_t Full = 0, Before = 0, After = 0;
    };
    const std::vector<TCover>& across_;
    std::vector<TParts> parts_;
    std::int32_t width_;       // the weight across of a whole pixel
    std::int32_t weightDown_;  // of a line that lies whole inside its result line
    std::int32_t capacity_ = 0;
    std::int32_t held_ = 0;
};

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

TRgbImage ScaleDown(const TValueImage& image, TImageSize size) {
    const std::int32_t w = size.Width;
    const std::int32_t h = size.Height;
    if (w < 1 || h < 1 || w > image.Width || h > image.Height || image.Width > kMaxSide ||
        image.Height > kMaxSide || image.Colours.size() != 65536) {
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
    THeldLines held(across, w, h);
    std::int32_t line = 0;
    const auto emit = [&](std::int32_t j) {
        held.AddTo(current);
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
        if (share == h && held.Holds()) {  // the line lies whole inside result line `line`
            held.Add(image.Line(y), packed, current);
            continue;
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
