/*
 * Builds the colour tables and palettes of the image window's colour maps, and a colour bar with
 * ticks in raw values. ColourMapTable takes its 256 colours from MakePalette, from a published
 * table or from point lists that SaoChannel interpolates; ColourMapPalette spreads such a table
 * over the grey levels. MakeColourBar takes a finished palette and a stretch, colours the columns
 * by level and sets the ticks, going from bar position to raw value with RawValueAt and back with
 * CurveValue. Nothing but constant tables outlives a call.
 */
#include "inspect/colour_maps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "inspect/colour_map_data.h"
#include "rtl/messages.h"
#include "rtl/number_text.h"

namespace korimo::inspect {

namespace {

// ColourMapNames hands out a view of this array, which lives as long as the program, so a caller
// may keep the span.
constexpr TColourMapName kNames[] = {
    {TColourMap::Tinted, rtl::kPaletteNames[0]},
    {TColourMap::Grey, rtl::kPaletteNames[1]},
    {TColourMap::Viridis, "viridis"},
    {TColourMap::Magma, "magma"},
    {TColourMap::Inferno, "inferno"},
    {TColourMap::Cividis, "cividis"},
    {TColourMap::Heat, "heat"},
    {TColourMap::Cool, "cool"},
    {TColourMap::A, "a"},
    {TColourMap::B, "b"},
};

// A channel of DS9's maps: its points (x, y).
struct TPoint {
    double x;
    double y;
};
struct TSaoMap {
    std::vector<TPoint> red, green, blue;
};

// SAOImage DS9's definitions of its classic maps (its "SAO" colour tables).
const TSaoMap& SaoMap(TColourMap map) {
    // The four maps are built together on the first call, whichever is asked for, and stay until
    // the program ends, so the returned reference remains valid. In every list x rises strictly
    // from 0 to 1, which SaoChannel relies on.
    static const TSaoMap heat{
        {{0, 0}, {.34, 1}, {1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {.65, 0}, {.98, 1}, {1, 1}}};
    static const TSaoMap cool{{{0, 0}, {.29, 0}, {.76, .1}, {1, 1}},
                              {{0, 0}, {.22, 0}, {.96, 1}, {1, 1}},
                              {{0, 0}, {.53, 1}, {1, 1}}};
    static const TSaoMap a{{{0, 0}, {.25, 0}, {.5, 1}, {1, 1}},
                           {{0, 0}, {.25, 1}, {.5, 0}, {.77, 0}, {1, 1}},
                           {{0, 0}, {.125, 0}, {.5, 1}, {.64, .5}, {.77, 0}, {1, 0}}};
    static const TSaoMap b{{{0, 0}, {.25, 0}, {.5, 1}, {1, 1}},
                           {{0, 0}, {.5, 0}, {.75, 1}, {1, 1}},
                           {{0, 0}, {.25, 1}, {.5, 0}, {.75, 0}, {1, 1}}};
    switch (map) {
        case TColourMap::Heat:
            return heat;
        case TColourMap::Cool:
            return cool;
        case TColourMap::A:
            return a;
        case TColourMap::B:
            return b;
        default:
            throw std::logic_error("SaoMap: not one of DS9's maps");
    }
}

// The channel at x: linear between the points around it, the end points' y outside them.
double SaoChannel(const std::vector<TPoint>& points, double x) {
    if (x <= points.front().x) return points.front().y;
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (x <= points[i].x) {
            // Here p.x < x <= q.x, so the division cannot be by zero. Heat's red at x = 0.17 lies
            // between (0, 0) and (0.34, 1) and gives 0.5.
            const TPoint& p = points[i - 1];
            const TPoint& q = points[i];
            return p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
        }
    }
    return points.back().y;
}

// The tiny addition lifts a product that rounding left just below a whole number, which truncation
// would make one too small. The clamp then brings 255 + 1e-9 back to 255.
std::uint8_t Byte(double c) {
    return static_cast<std::uint8_t>(std::clamp(c * 255 + 1e-9, 0.0, 255.0));
}

// The 1, 2 or 5 times a power of ten nearest above step.
double RoundStep(double step) {
    // For step 37 the power is 10 and the first multiple that reaches 37 is 50. step must be above
    // 0 for the logarithm.
    const double power = std::pow(10.0, std::floor(std::log10(step)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance lets a step that is round already, but came out a hair too large, stay as
        // it is: 20.000000000000004 gives 20 and not 50.
        if (m * power >= step * (1 - 1e-12)) return m * power;
    }
    return 10 * power;
}

// Takes a place 0..1 on the curve back to the normalised value. Each case maps 0 to 0 and 1 to 1,
// so the ends of the bar fall on the cuts.
double InverseCurve(TCurve curve, double y) {
    switch (curve) {
        case TCurve::Linear:
            return y;
        case TCurve::Sqrt:
            return y * y;
        case TCurve::Log:
            return std::expm1(y * std::log1p(kLogA)) / kLogA;
        case TCurve::Asinh:
            return kAsinhA * std::sinh(y * std::asinh(1 / kAsinhA));
    }
    return y;
}

}  // namespace

std::span<const TColourMapName> ColourMapNames() {
    return kNames;
}

// The comparison is exact, byte for byte: "viridis" is found, "Viridis" is not.
std::optional<TColourMap> FindColourMap(std::string_view name) {
    for (const TColourMapName& n : kNames)
        if (name == n.name) return n.map;
    return std::nullopt;
}

TColourTable ColourMapTable(TColourMap map) {
    TColourTable table{};
    const TFloatColourTable* data = nullptr;
    switch (map) {
        case TColourMap::Tinted:
        case TColourMap::Grey: {
            const TRgbPalette palette =
                MakePalette(map == TColourMap::Tinted ? TPaletteKind::Tinted : TPaletteKind::Grey);
            // Entry 255 of a palette is kNonFiniteIndex and no grey level, so the last entry
            // repeats level 254.
            for (std::size_t i = 0; i < 256; ++i) table[i] = palette[std::min<std::size_t>(i, 254)];
            return table;
        }
        case TColourMap::Viridis:
            data = &kViridisTable;
            break;
        case TColourMap::Magma:
            data = &kMagmaTable;
            break;
        case TColourMap::Inferno:
            data = &kInfernoTable;
            break;
        case TColourMap::Cividis:
            data = &kCividisTable;
            break;
        // The maps left over here are the four that SaoMap knows; a new map without a case of its
        // own would end in SaoMap's exception.
        default: {
            const TSaoMap& sao = SaoMap(map);
            for (std::size_t i = 0; i < 256; ++i) {
                const double x = static_cast<double>(i) / 255;
                table[i] = {Byte(SaoChannel(sao.red, x)), Byte(SaoChannel(sao.green, x)),
                            Byte(SaoChannel(sao.blue, x))};
            }
            return table;
        }
    }
    for (std::size_t i = 0; i < 256; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            table[i][c] = static_cast<std::uint8_t>((*data)[i][c] * 255);
    }
    return table;
}

TRgbPalette ColourMapPalette(TColourMap map) {
    // The grey palettes bypass the table: its spreading over 256 entries would shift level 127 to
    // entry 128, and those above it likewise.
    if (map == TColourMap::Tinted) return MakePalette(TPaletteKind::Tinted);
    if (map == TColourMap::Grey) return MakePalette(TPaletteKind::Grey);
    const TColourTable table = ColourMapTable(map);
    TRgbPalette palette{};
    // Whole-number form of floor(256 (level + 0.5) / 255). Level 0 gives 256 / 510 = 0, level 126
    // gives 126, level 127 gives 128 and level 254 gives 255; with 255 levels for 256 entries,
    // entry 127 is the one passed over.
    for (std::size_t level = 0; level < kGreyLevels; ++level)
        palette[level] = table[(512 * level + 256) / 510];
    palette[kNonFiniteIndex] = kNonFiniteColour;
    return palette;
}

// For a linear curve with cuts 100 and 300, y = 0.25 gives 150; with the square root curve it
// gives 100 + 0.0625 * 200 = 112.5. Cuts with low above high work too, as the difference keeps its
// sign.
double RawValueAt(const TStretch& stretch, double y) {
    const TCuts& c = stretch.cuts;
    return c.low + InverseCurve(stretch.curve, y) * (c.high - c.low);
}

TColourBar MakeColourBar(const TStretch& stretch, const TRgbPalette& palette, int width, int height,
                         int maxTicks) {
    if (width < 1 || height < 1 || maxTicks < 2)
        throw std::logic_error("MakeColourBar: size or ticks too small");
    TColourBar bar;
    bar.width = width;
    bar.height = height;
    bar.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int c = 0; c < width; ++c) {
        const double y = (c + 0.5) / width;
        int level = std::min(static_cast<int>(std::floor(255 * y)), kGreyLevels - 1);
        // Inverting swaps the colours only; the ticks keep their places, with the low cut at the
        // left.
        if (stretch.invert) level = kGreyLevels - 1 - level;
        const auto& colour = palette[static_cast<std::size_t>(level)];
        for (int r = 0; r < height; ++r) {
            std::uint8_t* p =
                bar.rgb.data() + (static_cast<std::size_t>(r) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(c)) *
                                     3;
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
        }
    }
    const double low = stretch.cuts.low, high = stretch.cuts.high;
    if (!std::isfinite(low) || !std::isfinite(high)) return bar;
    // Divides by high - low, so equal cuts must be dealt with before the first call. A value equal
    // to the last tick, within rounding, is dropped: neighbouring places can round to the same
    // number.
    const auto tick = [&](double v) {
        const double t = (v - low) / (high - low);
        const double position = CurveValue(stretch.curve, std::clamp(t, 0.0, 1.0));
        if (!bar.ticks.empty() &&
            std::abs(bar.ticks.back().value - v) <= 1e-12 * std::max(std::abs(low), std::abs(high)))
            return;
        bar.ticks.push_back({v, position, rtl::SignificantText(v, 6)});
    };
    if (low == high) {
        bar.ticks.push_back({low, 0.5, rtl::SignificantText(low, 6)});
        return bar;
    }
    const double lo = std::min(low, high), hi = std::max(low, high);
    if (stretch.curve == TCurve::Linear) {
        // Rounding the step up keeps the count within maxTicks. Cuts 0 and 1000 with 7 ticks give
        // 166.7, rounded to 200, and thus six ticks.
        const double step = RoundStep((hi - lo) / (maxTicks - 1));
        const double first = std::ceil(lo / step - 1e-9);
        // Multiplying k by step, rather than adding step up, keeps rounding errors from growing
        // along the bar.
        for (double k = first; k * step <= hi * (1 + 1e-12) + 1e-300; ++k) {
            const double v = k * step;
            // ceil can yield minus zero for a low cut just below 0; this makes it a plain 0 for
            // the label.
            tick(std::abs(v) < step * 1e-9 ? 0.0 : v);
        }
    } else {
        for (int k = 0; k < maxTicks; ++k) {
            const double y = static_cast<double>(k) / (maxTicks - 1);
            const double v = RawValueAt(stretch, y);
            // Rounded to a round step of the distance to the neighbouring places.
            const double before = RawValueAt(stretch, std::max(0.0, y - 0.5 / (maxTicks - 1)));
            const double after = RawValueAt(stretch, std::min(1.0, y + 0.5 / (maxTicks - 1)));
            const double spacing = std::abs(after - before);
            if (!(spacing > 0)) continue;
            // A tenth of the round spacing moves a tick little against its neighbours: spacing 37
            // gives 50, so step 5, and 123.4 becomes 125.
            const double step = RoundStep(spacing) / 10;
            double rounded = std::round(v / step) * step;
            // Rounding may step over a cut: with step 5 and a lower cut of 102, 102 becomes 100
            // and is moved to 105.
            if (rounded < lo) rounded += step;
            if (rounded > hi) rounded -= step;
            tick(rounded);
        }
    }
    // Ticks ordered along the bar.
    std::sort(
        bar.ticks.begin(), bar.ticks.end(),
        [](const TColourBarTick& a, const TColourBarTick& b) { return a.position < b.position; });
    return bar;
}

}  // namespace korimo::inspect
