// From a raw value to a palette index: the value normalised between the cuts and clipped to
// 0..1, a transfer curve, 255 grey levels, optionally inverted; a non-finite value gets its own
// index. The curves are astropy's stretches:
//   Linear  y = t                                 (LinearStretch)
//   Sqrt    y = sqrt(t)                           (SqrtStretch)
//   Log     y = log(a t + 1) / log(a + 1), a=1000 (LogStretch(a=1000))
//   Asinh   y = asinh(t / a) / asinh(1 / a), a=0.1 (AsinhStretch(a=0.1))
// with t = (v - low) / (high - low) clipped to 0..1 (TCutPosition; low > high: a falling ramp).
// The grey level is floor(255 y), at most 254, so level 254 is white; inverted it is 254 minus
// that. Equal cuts: the level of t = 0 below the cut, of t = 1 above it, and the middle level
// (127, inverted too) at it, so an image of one value is shown mid-grey. Any cuts are taken, as
// UsableCuts makes them (a cut that is not a number counts as 0, an infinite one as the largest
// finite number of its sign).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "inspect/cuts.h"
#include "korimolib/preview_bitmap.h"

namespace korimo::inspect {

enum class TCurve { Linear, Sqrt, Log, Asinh };

inline constexpr double kLogA = 1000;
inline constexpr double kAsinhA = 0.1;

// Grey levels 0..254; index 255 is the colour of non-finite values.
inline constexpr int kGreyLevels = 255;
inline constexpr std::uint8_t kNonFiniteIndex = 255;
// The level of a value at equal cuts.
inline constexpr std::uint8_t kMiddleLevel = (kGreyLevels - 1) / 2;

struct TStretch {
    TCuts cuts;
    TCurve curve = TCurve::Linear;
    bool invert = false;
};

// The curve at t in 0..1.
double CurveValue(TCurve curve, double t);

// The palette index of a raw value by the definition above, computed directly: the reference
// of the faster mappings below.
std::uint8_t GreyIndex(const TStretch& stretch, double v);

// The mapping of the renderer: a table of the grey level over 65536 equal steps of t, so a
// value needs one multiplication and one look-up; a step within which the level changes is
// marked and computed directly, so the result is always GreyIndex's. Takes any cuts.
class TGreyMapping {
public:
    explicit TGreyMapping(const TStretch& stretch);
    const TStretch& Stretch() const { return stretch_; }

    // What Index needs, by value, for a loop to keep in registers while it stores its bytes.
    struct TLookup {
        TCutPosition position;
        std::uint8_t atZero;
        std::uint8_t atOne;
        const std::uint8_t* steps;
        const TGreyMapping* mapping;

        std::uint8_t Index(double v) const {
            if (!std::isfinite(v)) return kNonFiniteIndex;
            const double t = position(v);
            if (t > 0) {
                if (t >= 1) return atOne;
                const std::uint8_t e = steps[static_cast<std::size_t>(t * kSteps)];
                return e != kComputed ? e : mapping->LevelOf(t);
            }
            return !std::isnan(t) ? atZero : kMiddleLevel;  // NaN: at equal cuts
        }
    };
    TLookup Lookup() const { return {position_, atZero_, atOne_, steps_.get(), this}; }

    std::uint8_t Index(double v) const { return Lookup().Index(v); }

    // For the integer types: one index per possible raw value (256 for Typ 4, 65536 for Typ 9
    // from -32768 up); empty for the float types.
    const std::vector<std::uint8_t>& RawTable() const { return rawTable_; }
    void BuildRawTable(std::int32_t typ);

private:
    static constexpr int kSteps = 65536;
    static constexpr std::uint8_t kComputed = 255;
    std::uint8_t LevelOf(double t) const;  // t in 0..1

    TStretch stretch_;
    TCutPosition position_;
    std::uint8_t atZero_ = 0;
    std::uint8_t atOne_ = 0;
    std::unique_ptr<std::uint8_t[]> steps_;
    std::vector<std::uint8_t> rawTable_;
};

enum class TPaletteKind {
    Tinted,  // the program's tinted grey palette (GreyPalette, 6-bit components times 4)
    Grey,    // plain grey 0..255
};

// 256 colours red, green, blue, 8 bits each.
using TRgbPalette = std::array<std::array<std::uint8_t, 3>, 256>;

// The colour of non-finite values: magenta, which neither grey palette holds.
inline constexpr std::array<std::uint8_t, 3> kNonFiniteColour = {255, 0, 255};

// The palette of the grey levels: level i of 0..254 is GreyPalette entry i times 4 (Tinted) or
// the grey round(255 i / 254) (Grey); entry 255 is kNonFiniteColour.
TRgbPalette MakePalette(TPaletteKind kind);

}  // namespace korimo::inspect
