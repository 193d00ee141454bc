/*
 * Maps raw values to palette indices in two ways that share LevelAt: GreyIndex computes each value
 * directly, while TGreyMapping fills a step table in its constructor and computes only where a
 * step holds a change of level. BuildRawTable goes through Index and so relies on that step table.
 * MakePalette supplies the colours behind the indices.
 */
#include "inspect/stretch.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "korimodef/korimodef.h"

namespace korimo::inspect {

namespace {

// The level at t, clipped to 0..1 (not a number).
std::uint8_t LevelAt(const TStretch& stretch, double t) {
    const double y = CurveValue(stretch.curve, std::clamp(t, 0.0, 1.0));
    // y = 1 would give 255, the index of non-finite values, hence the cap at 254; y = 0.5 gives
    // floor(127.5) = 127.
    const int level = std::min(kGreyLevels - 1, static_cast<int>(std::floor(y * kGreyLevels)));
    return static_cast<std::uint8_t>(stretch.invert ? kGreyLevels - 1 - level : level);
}

}  // namespace

double CurveValue(TCurve curve, double t) {
    switch (curve) {
        case TCurve::Linear:
            return t;
        case TCurve::Sqrt:
            return std::sqrt(t);
        case TCurve::Log:
            return std::log(t * kLogA + 1.0) / std::log(kLogA + 1.0);
        case TCurve::Asinh:
            return std::asinh(t / kAsinhA) / std::asinh(1.0 / kAsinhA);
    }
    throw std::logic_error("CurveValue: unknown curve");
}

std::uint8_t GreyIndex(const TStretch& stretch, double v) {
    if (!std::isfinite(v)) return kNonFiniteIndex;
    const double t = TCutPosition(UsableCuts(stretch.cuts))(v);
    // NaN marks a value at equal cuts. It must not reach LevelAt, where the clamp would let it
    // through to the cast to int.
    return std::isnan(t) ? kMiddleLevel : LevelAt(stretch, t);
}

TGreyMapping::TGreyMapping(const TStretch& stretch)
    : stretch_(stretch),
      position_(UsableCuts(stretch.cuts)),
      steps_(std::make_unique_for_overwrite<std::uint8_t[]>(kSteps)) {
    atZero_ = LevelAt(stretch_, 0);
    atOne_ = LevelAt(stretch_, 1);
    // Step k covers t in [k, k + 1) / kSteps; the curves rise monotonically, so the level is
    // constant over it when it is the same at both ends.
    std::uint8_t below = atZero_;
    for (int k = 0; k < kSteps; ++k) {
        const std::uint8_t above = LevelAt(stretch_, static_cast<double>(k + 1) / kSteps);
        // No level reaches 255, so kComputed cannot be mistaken for one. With Linear, step 257
        // starts at 255 * 257 / 65536 = 0.99998 (level 0) and ends at 1.0039 (level 1), so it is
        // marked.
        steps_[static_cast<std::size_t>(k)] = above == below ? above : kComputed;
        below = above;
    }
}

std::uint8_t TGreyMapping::LevelOf(double t) const {
    return LevelAt(stretch_, t);
}

void TGreyMapping::BuildRawTable(std::int32_t typ) {
    if (typ == 4) {
        rawTable_.resize(256);
        for (int v = 0; v < 256; ++v) rawTable_[static_cast<std::size_t>(v)] = Index(v);
    } else if (typ == 9) {
        rawTable_.resize(65536);
        // Raw value -32768 lands in entry 0 and 32767 in entry 65535.
        for (int v = -32768; v < 32768; ++v)
            rawTable_[static_cast<std::size_t>(v + 32768)] = Index(v);
    } else {
        // Drops a table left from an earlier call with an integer type.
        rawTable_.clear();
    }
}

TRgbPalette MakePalette(TPaletteKind kind) {
    TRgbPalette palette{};
    for (int i = 0; i < kGreyLevels; ++i) {
        auto& entry = palette[static_cast<std::size_t>(i)];
        if (kind == TPaletteKind::Tinted) {
            for (int c = 0; c < 3; ++c)
                entry[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
                    GreyPalette[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] * 4);
        } else {
            // Adding 127, half the divisor, rounds to the nearest: i = 127 gives 32512 / 254 =
            // 128.
            const auto g = static_cast<std::uint8_t>((255 * i + 127) / 254);
            entry = {g, g, g};
        }
    }
    // The loop ends at 254; without this line entry 255 would stay black.
    palette[kNonFiniteIndex] = kNonFiniteColour;
    return palette;
}

}  // namespace korimo::inspect
