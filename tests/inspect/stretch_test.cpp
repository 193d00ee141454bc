#include "inspect/stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "korimodef/korimodef.h"

namespace {

using korimo::inspect::CurveValue;
using korimo::inspect::GreyIndex;
using korimo::inspect::TCurve;
using korimo::inspect::TGreyMapping;
using korimo::inspect::TStretch;

struct TCurveCase {
    std::string name;
    TCurve curve;
    double t;
    double y;  // astropy's stretch at t
};

class Curves : public ::testing::TestWithParam<TCurveCase> {};

// Values of astropy 5.2's LinearStretch, SqrtStretch, LogStretch(a=1000), AsinhStretch(a=0.1).
TEST_P(Curves, AreAstropysStretches) {
    const auto& c = GetParam();
    EXPECT_NEAR(CurveValue(c.curve, c.t), c.y, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, Curves,
    ::testing::Values(TCurveCase{"linear_half", TCurve::Linear, 0.5, 0.5},
                      TCurveCase{"sqrt_quarter", TCurve::Sqrt, 0.25, 0.5},
                      TCurveCase{"log_0", TCurve::Log, 0, 0},
                      TCurveCase{"log_1", TCurve::Log, 1, 1},
                      TCurveCase{"log_tenth", TCurve::Log, 0.1, 0.6680104684941067},
                      TCurveCase{"log_thousandth", TCurve::Log, 0.001, 0.10032881506161208},
                      TCurveCase{"asinh_tenth", TCurve::Asinh, 0.1, 0.2939653260048424},
                      TCurveCase{"asinh_half", TCurve::Asinh, 0.5, 0.7712696419200371},
                      TCurveCase{"asinh_1", TCurve::Asinh, 1, 1}),
    [](const auto& row) { return row.param.name; });

TEST(GreyIndex, NormalisesClipsQuantisesAndInverts) {
    const TStretch linear{{100, 355}, TCurve::Linear, false};
    EXPECT_EQ(GreyIndex(linear, 99), 0);
    EXPECT_EQ(GreyIndex(linear, 100), 0);
    EXPECT_EQ(GreyIndex(linear, 101), 1);
    EXPECT_EQ(GreyIndex(linear, 354), 254);
    EXPECT_EQ(GreyIndex(linear, 355), 254);  // white is level 254
    EXPECT_EQ(GreyIndex(linear, 1e30), 254);
    EXPECT_EQ(GreyIndex(linear, std::nan("")), korimo::inspect::kNonFiniteIndex);
    EXPECT_EQ(GreyIndex(linear, -std::numeric_limits<double>::infinity()), 255);
    TStretch inverted = linear;
    inverted.invert = true;
    EXPECT_EQ(GreyIndex(inverted, 0), 254);
    EXPECT_EQ(GreyIndex(inverted, 1000), 0);
    EXPECT_EQ(GreyIndex(inverted, std::nan("")), 255);
    // Falling cuts: a ramp the other way; equal cuts: a step above the cut.
    EXPECT_EQ(GreyIndex({{355, 100}, TCurve::Linear, false}, 100), 254);
    EXPECT_EQ(GreyIndex({{355, 100}, TCurve::Linear, false}, 354), 1);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, false}, 7), 0);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, false}, 7.001), 254);
}

// The table-driven mapping gives GreyIndex's result for every value, also right at the changes of
// level, for every curve, inverted or not, and through the raw tables of the integer types.
TEST(GreyMapping, IsGreyIndexEverywhere) {
    std::mt19937 random(11);
    for (const TCurve curve : {TCurve::Linear, TCurve::Sqrt, TCurve::Log, TCurve::Asinh}) {
        for (const bool invert : {false, true}) {
            const TStretch stretch{{-20.5, 1234.25}, curve, invert};
            TGreyMapping mapping(stretch);
            std::uniform_real_distribution<double> u(-100, 1300);
            int checked = 0;
            for (int i = 0; i < 200000; ++i) {
                const double v = u(random);
                ASSERT_EQ(mapping.Index(v), GreyIndex(stretch, v)) << v;
                ++checked;
            }
            // Right at each change of level and one step of the double either side.
            for (int level = 1; level < 255; ++level) {
                double lo = stretch.cuts.low, hi = stretch.cuts.high;
                for (int k = 0; k < 80; ++k) {
                    const double mid = (lo + hi) / 2;
                    const int g = GreyIndex(stretch, mid);
                    ((invert ? 254 - g : g) < level ? lo : hi) = mid;
                }
                for (const double v : {std::nextafter(hi, -1e9), hi, std::nextafter(hi, 1e9)})
                    ASSERT_EQ(mapping.Index(v), GreyIndex(stretch, v)) << v;
            }
            mapping.BuildRawTable(9);
            for (int v = -32768; v < 32768; ++v)
                ASSERT_EQ(mapping.RawTable()[static_cast<std::size_t>(v + 32768)],
                          GreyIndex(stretch, v));
            mapping.BuildRawTable(4);
            for (int v = 0; v < 256; ++v)
                ASSERT_EQ(mapping.RawTable()[static_cast<std::size_t>(v)], GreyIndex(stretch, v));
        }
    }
}

TEST(Palette, TintedIsTheProgramsGreyAndGreyIsPlain) {
    using korimo::inspect::MakePalette;
    using korimo::inspect::TPaletteKind;
    const auto tinted = MakePalette(TPaletteKind::Tinted);
    const auto grey = MakePalette(TPaletteKind::Grey);
    for (std::size_t i = 0; i < 255; ++i) {
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(tinted[i][c], korimo::GreyPalette[i][c] * 4) << i;
        EXPECT_EQ(grey[i][0], grey[i][1]);
        EXPECT_EQ(grey[i][1], grey[i][2]);
    }
    EXPECT_EQ(tinted[3], (std::array<std::uint8_t, 3>{4, 0, 0}));
    EXPECT_EQ(grey[0][0], 0);
    EXPECT_EQ(grey[127][0], 128);
    EXPECT_EQ(grey[254][0], 255);
    EXPECT_EQ(tinted[255], korimo::inspect::kNonFiniteColour);
    EXPECT_EQ(grey[255], korimo::inspect::kNonFiniteColour);
}

}  // namespace
