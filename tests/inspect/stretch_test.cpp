#include "inspect/stretch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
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
    // Falling cuts: a ramp the other way; equal cuts: a step from black to white with the middle
    // grey at the cut, inverted too, so an image of one value is shown mid-grey.
    EXPECT_EQ(GreyIndex({{355, 100}, TCurve::Linear, false}, 100), 254);
    EXPECT_EQ(GreyIndex({{355, 100}, TCurve::Linear, false}, 354), 1);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, false}, 6.999), 0);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, false}, 7), 127);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Log, true}, 7), 127);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, false}, 7.001), 254);
    EXPECT_EQ(GreyIndex({{7, 7}, TCurve::Linear, true}, 7.001), 0);
}

// Any cuts give a picture: the mapping is made without an error for cuts of any size, distance
// and order, infinite and not-a-number ones included (a cut that is not a number counts as 0, an
// infinite one as the largest double of its sign), and gives GreyIndex's level, which rises with
// the value for rising cuts and falls for falling ones. The values given are where each pair of
// cuts puts them.
TEST(GreyMapping, TakesAnyCuts) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double floatMax = std::numeric_limits<float>::max();
    struct TCase {
        const char* name;
        double low, high;
        double value;
        int level;  // linear, not inverted
    };
    const TCase cases[] = {
        {"-1e308 and 1e308: 0 in the middle", -1e308, 1e308, 0, 127},
        {"-1e308 and 1e308: 5e307 three quarters up", -1e308, 1e308, 5e307, 191},
        {"the largest doubles: 0 in the middle", -max, max, 0, 127},
        {"the largest floats: 0 in the middle", -floatMax, floatMax, 0, 127},
        {"the largest floats: the largest float white", -floatMax, floatMax, floatMax, 254},
        {"infinite: as the largest doubles", -inf, inf, 0, 127},
        {"infinite low, finite high", -inf, 10, 10, 254},
        {"not a number: as 0", nan, 10, 5, 127},
        {"both not a number: equal cuts at 0", nan, nan, 0, 127},
        {"subnormal: 0 black", 0, tiny, 0, 0},
        {"subnormal: the cut white", 0, tiny, tiny, 254},
        {"two subnormals: between them", tiny, 5 * tiny, 3 * tiny, 127},
        {"reversed huge", 1e308, -1e308, -5e307, 191},
        {"equal huge: at the cut", 1e308, 1e308, 1e308, 127},
        {"equal huge: below", 1e308, 1e308, 1e307, 0},
    };
    for (const TCase& c : cases) {
        for (const TCurve curve : {TCurve::Linear, TCurve::Sqrt, TCurve::Log, TCurve::Asinh}) {
            for (const bool invert : {false, true}) {
                const TStretch stretch{{c.low, c.high}, curve, invert};
                std::optional<TGreyMapping> mapping;
                ASSERT_NO_THROW(mapping.emplace(stretch)) << c.name;
                mapping->BuildRawTable(9);
                if (curve == TCurve::Linear) {
                    EXPECT_EQ(GreyIndex(stretch, c.value), invert ? 254 - c.level : c.level)
                        << c.name;
                }
                // Across the whole range of doubles: GreyIndex's levels, in order.
                const double values[] = {-max, -1e300,   -floatMax, -1e10, -1,       -tiny, 0,
                                         tiny, 3 * tiny, 1,         1e10,  floatMax, 1e300, max};
                int previous = -1;
                const bool falling =
                    std::isfinite(c.low) && std::isfinite(c.high) && c.low > c.high;
                for (const double v : values) {
                    const int level = mapping->Index(v);
                    ASSERT_EQ(level, GreyIndex(stretch, v)) << c.name << " at " << v;
                    ASSERT_LE(level, 254) << c.name;
                    const int rising = invert != falling ? 254 - level : level;
                    ASSERT_GE(rising, previous) << c.name << " at " << v;
                    previous = rising;
                }
                for (int v = -32768; v < 32768; v += 97) {
                    ASSERT_EQ(mapping->RawTable()[static_cast<std::size_t>(v + 32768)],
                              GreyIndex(stretch, v))
                        << c.name;
                }
            }
        }
    }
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
