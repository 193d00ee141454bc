#include "inspect/star.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/inspect_texts.h"
#include "rtl/messages.h"

namespace {

using korimo::inspect::EMeasurement;
using korimo::inspect::EOutsideImage;
using korimo::inspect::MeasureStar;
using korimo::inspect::TStarResult;
namespace it = korimo::inspect::testing;

const double kSigmaPerFwhm = 1 / (2 * std::sqrt(2 * std::numbers::ln2));

struct TStarCase {
    std::string name;
    std::int32_t typ;
    double fwhmX;
    double fwhmY;
    double dx;  // sub-pixel offset of the centre from pixel (51, 51)
    double dy;
    unsigned seed;
};

constexpr int kSize = 101;
constexpr double kSky = 1000;
constexpr double kNoise = 10;
constexpr double kAmplitude = 60 * kNoise;  // 60 sigma above the sky

class Stars : public ::testing::TestWithParam<TStarCase> {};

// Gaussian stars, integrated over the pixels, 60 sigma above a noisy sky: the centre within
// 0.05 px, the FWHM within 3 %, the flux within three times the noise that its signal-to-noise
// ratio tells, measured from a click 2 px off.
TEST_P(Stars, AreMeasuredToTheirTruth) {
    const auto& c = GetParam();
    const double cx = 51 + c.dx, cy = 51 + c.dy;
    const double sx = c.fwhmX * kSigmaPerFwhm, sy = c.fwhmY * kSigmaPerFwhm;
    auto values = it::Noise(kSize, kSize, kSky, kNoise, c.seed);
    it::AddStar(values, kSize, kSize, kAmplitude, cx, cy, sx, sy);
    const auto image = it::ImageOf(c.typ, kSize, kSize, values);
    const TStarResult r = MeasureStar(image, cx + 2, cy - 1.5);
    std::printf("%-20s centre off %.4f %.4f px, FWHM off %+.2f %% %+.2f %%, flux off %+.2f %%\n",
                c.name.c_str(), r.x - cx, r.y - cy, (r.fwhm_x / c.fwhmX - 1) * 100,
                (r.fwhm_y / c.fwhmY - 1) * 100,
                (r.flux / (2 * std::numbers::pi * kAmplitude * c.fwhmX * c.fwhmY * kSigmaPerFwhm *
                           kSigmaPerFwhm) -
                 1) *
                    100);
    EXPECT_NEAR(r.x, cx, 0.05);
    EXPECT_NEAR(r.y, cy, 0.05);
    EXPECT_NEAR(r.fwhm_x / c.fwhmX, 1, 0.03);
    EXPECT_NEAR(r.fwhm_y / c.fwhmY, 1, 0.03);
    EXPECT_NEAR(r.fwhm / ((c.fwhmX + c.fwhmY) / 2), 1, 0.03);
    EXPECT_NEAR(r.peak / kAmplitude, 1, 0.05);
    EXPECT_NEAR(r.background, kSky, 1.5);
    const double flux = 2 * std::numbers::pi * kAmplitude * sx * sy;
    EXPECT_NEAR(r.flux, flux, 3 * r.flux / r.snr);
    EXPECT_GT(r.snr, 20);
}

INSTANTIATE_TEST_SUITE_P(Cases, Stars,
                         ::testing::Values(TStarCase{"fwhm2_centred", 32, 2, 2, 0, 0, 1},
                                           TStarCase{"fwhm2_offset", 9, 2, 2, 0.37, -0.21, 2},
                                           TStarCase{"fwhm2_half_pixel", 32, 2, 2, 0.5, 0.5, 3},
                                           TStarCase{"fwhm3_offset", 9, 3, 3, -0.44, 0.13, 4},
                                           TStarCase{"fwhm5", 32, 5, 5, 0.25, 0.25, 5},
                                           TStarCase{"fwhm5_other_seed", 32, 5, 5, 0.25, 0.25, 6},
                                           TStarCase{"fwhm7_offset", 9, 7, 7, -0.3, 0.45, 7},
                                           TStarCase{"fwhm10", 32, 10, 10, 0.1, -0.4, 8},
                                           TStarCase{"fwhm10_other_seed", 9, 10, 10, 0.1, -0.4, 9},
                                           TStarCase{"elliptical_2_by_3", 32, 2, 3, 0.2, 0.3, 10},
                                           TStarCase{"elliptical_6_by_4", 9, 6, 4, -0.15, 0.05, 11},
                                           TStarCase{"elliptical_3_by_9", 32, 3, 9, 0.45, -0.45,
                                                     12}),
                         [](const auto& row) { return row.param.name; });

// The signal-to-noise ratio follows the flux against the same noise.
TEST(StarMeasurement, SignalToNoiseFollowsTheFlux) {
    const auto measure = [](double amplitude) {
        auto values = it::Noise(kSize, kSize, kSky, kNoise, 21);
        it::AddStar(values, kSize, kSize, amplitude, 50.3, 49.8, 1.5, 1.5);
        return MeasureStar(it::ImageOf(32, kSize, kSize, values), 50, 50);
    };
    const TStarResult bright = measure(1000);
    const TStarResult faint = measure(500);
    EXPECT_NEAR(bright.snr / faint.snr, bright.flux / faint.flux, 0.05);
    EXPECT_NEAR(bright.flux / faint.flux, 2, 0.1);
}

TEST(StarMeasurement, FindsTheBrightestPeakWithinTheRadius) {
    auto values = it::Noise(kSize, kSize, kSky, kNoise, 31);
    it::AddStar(values, kSize, kSize, 800, 40.2, 50, 1.3, 1.3);
    it::AddStar(values, kSize, kSize, 1600, 62.7, 50, 1.3, 1.3);
    const auto image = it::ImageOf(32, kSize, kSize, values);
    // Both within 10 px of the click: the brighter; within 5: the one nearby.
    EXPECT_NEAR(MeasureStar(image, 48, 50).x, 40.2, 0.05);
    EXPECT_NEAR(MeasureStar(image, 54, 50, 10).x, 62.7, 0.05);
}

std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EMeasurement& e) {
        return e.Message();
    }
    return "no error";
}

TEST(StarMeasurement, SaysInGermanWhenThereIsNothingToMeasure) {
    const auto sky = it::ImageOf(32, kSize, kSize, it::Noise(kSize, kSize, kSky, kNoise, 41));
    EXPECT_EQ(MessageOf([&] { MeasureStar(sky, 50, 50); }),
              "Kein Stern im Umkreis von 10 Pixeln (nichts liegt 5 Sigma \xFC"
              "ber dem Hintergrund)");
    EXPECT_EQ(MessageOf([&] { MeasureStar(sky, 50, 50, 4); }), korimo::rtl::NoStarText(4));
    EXPECT_EQ(MessageOf([&] { MeasureStar(sky, 0.4, 50); }),
              "Der Punkt liegt au\xDF"
              "erhalb des Bildes");
    // A star on a tiny image has no annulus around it.
    auto small = it::Noise(9, 9, kSky, kNoise, 42);
    it::AddStar(small, 9, 9, 1000, 5, 5, 1, 1);
    EXPECT_EQ(MessageOf([&] { MeasureStar(it::ImageOf(32, 9, 9, small), 5, 5); }),
              korimo::rtl::kMsgNoBackground);
    EXPECT_THROW(MeasureStar(sky, 50, 50, 0), std::logic_error);
    EXPECT_THROW(MeasureStar(sky, 50, 50, std::nan("")), std::logic_error);
    // The largest radius, 100, is taken (its annulus lies beyond this image); above it the fit
    // would take the memory of a Jacobian over millions of pixels.
    EXPECT_EQ(MessageOf([&] { MeasureStar(sky, 50, 50, 100); }), korimo::rtl::kMsgNoBackground);
    EXPECT_THROW(MeasureStar(sky, 50, 50, 100.01), std::logic_error);
    EXPECT_THROW(MeasureStar(sky, 50, 50, HUGE_VAL), std::logic_error);
}

// A point belongs to the pixel whose square holds it, the lower and left edges included; a point
// outside is wrong input (EOutsideImage), nothing found is not.
TEST(StarMeasurement, APointOutsideTheImageIsWrongInput) {
    const auto image = it::ImageOf(9, 4, 3, std::vector<double>(12, 100));
    struct TPoint {
        const char* name;
        double x, y;
        bool inside;
    };
    const TPoint points[] = {
        {"lower left edge of the first pixel", 0.5, 0.5, true},
        {"just left of it", 0.4999, 1, false},
        {"just above it", 1, 0.4999, false},
        {"just inside the last pixel", 4.4999, 3.4999, true},
        {"right edge of the last column", 4.5, 2, false},
        {"lower edge of the last row", 2, 3.5, false},
        {"not a number", std::nan(""), 2, false},
    };
    for (const TPoint& p : points) {
        EXPECT_EQ(korimo::inspect::PointInImage(image, p.x, p.y), p.inside) << p.name;
        if (!p.inside) {
            EXPECT_THROW(MeasureStar(image, p.x, p.y), EOutsideImage) << p.name;
        }
    }
    // A flat image inside: no star, and no wrong input.
    try {
        MeasureStar(image, 2, 2);
        ADD_FAILURE() << "a star in a flat image";
    } catch (const EOutsideImage&) {
        ADD_FAILURE() << "the point lies inside";
    } catch (const EMeasurement&) {
    }
}

struct THotPixelCase {
    std::string name;
    std::int32_t typ;
    unsigned seed;
};

class HotPixels : public ::testing::TestWithParam<THotPixelCase> {};

// A single hot pixel 1000 sigma above the sky has no profile: the fit keeps narrowing the width
// towards nothing and does not settle, and the measurement says so rather than report a star a
// fraction of a pixel wide.
TEST_P(HotPixels, HaveNoProfileToFit) {
    const auto& c = GetParam();
    auto values = it::Noise(kSize, kSize, kSky, kNoise, c.seed);
    values[50 * kSize + 50] += 1000 * kNoise;  // pixel (51, 51)
    const auto image = it::ImageOf(c.typ, kSize, kSize, values);
    EXPECT_EQ(MessageOf([&] { MeasureStar(image, 51, 51); }), korimo::rtl::kMsgFitFailed);
}

INSTANTIATE_TEST_SUITE_P(Cases, HotPixels,
                         ::testing::Values(THotPixelCase{"typ9_seed1", 9, 1},
                                           THotPixelCase{"typ32_seed4", 32, 4},
                                           THotPixelCase{"typ9_seed5", 9, 5},
                                           THotPixelCase{"typ32_seed6", 32, 6}),
                         [](const auto& row) { return row.param.name; });

}  // namespace
