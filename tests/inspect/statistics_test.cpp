/*
 * Checks the statistics of a pixel rectangle by computing them a second time the slow way, with
 * full sorts and long double sums, and comparing the two. Each parameterised case builds an image
 * from generated values, and the model reads its values back from that image, so any conversion to
 * the pixel type affects both sides alike. The remaining tests cover regions outside the image,
 * the median deviation around arbitrary centres, and images without pixels. Results that depend
 * only on the order of the values must match exactly; mean and standard deviation get a tolerance.
 */
#include "inspect/statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/cuts.h"
#include "inspect/inspect_texts.h"
#include "oes_fixture.h"
#include "rtl/messages.h"

namespace {

using korimo::inspect::ComputeStatistics;
using korimo::inspect::TPixelRect;
using korimo::inspect::TRawImage;
using korimo::inspect::TStatistics;
using korimo::inspect::testing::ImageOf;

// Both serve as pixel values in the generated images; NaN is also the expected answer where a
// rectangle holds no finite value.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The plain model: the finite values of the rectangle sorted, the moments in extended precision.
TStatistics Model(const TRawImage& image, TPixelRect rect) {
    // Ordering has to come before clipping: {8, 6, 2, 3} on a 9 by 7 image becomes {2, 3, 8, 6},
    // which is 7 x 4 = 28 pixels.
    rect = image.Clip(rect.Ordered());
    std::vector<double> v;
    TStatistics st;
    // The test for an empty rectangle ends the loop at once whatever corners Clip leaves, so a
    // rectangle outside the image gives both counts as 0.
    for (int y = rect.y0; y <= rect.y1 && !rect.Empty(); ++y) {
        for (int x = rect.x0; x <= rect.x1; ++x) {
            const double value = image.Value(x, y);
            if (std::isfinite(value)) {
                v.push_back(value);
            } else {
                ++st.nonfinite;
            }
        }
    }
    st.count = std::ssize(v);
    if (v.empty()) {
        // With no finite value nothing can be sorted or divided, so every measure is NaN while
        // nonfinite keeps its count.
        st.min = st.max = st.mean = st.median = st.stddev = st.mad_std = kNaN;
        return st;
    }
    std::sort(v.begin(), v.end());
    // Needs a sorted, non-empty vector. An even count takes the mean of the two middle values: for
    // 1, 2, 3, 4 those at indices 1 and 2, giving 2.5.
    const auto median = [](const std::vector<double>& s) {
        const std::size_t n = s.size();
        return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
    };
    st.min = v.front();
    st.max = v.back();
    st.median = median(v);
    long double sum = 0;
    for (const double x : v) sum += x;
    // Kept in extended precision for the squares below; rounding it to double first would put that
    // error into every difference.
    const long double mean = sum / static_cast<long double>(v.size());
    long double squares = 0;
    for (const double x : v) squares += (x - mean) * (x - mean);
    st.mean = static_cast<double>(mean);
    // Divides by n, not n - 1, so a single pixel has a deviation of 0 instead of a division by
    // zero.
    st.stddev = static_cast<double>(std::sqrt(squares / static_cast<long double>(v.size())));
    std::vector<double> d;
    // Taking absolute values breaks the sorted order, hence the second sort. For 1, 2, 4 the
    // median is 2, the deviations are 1, 0, 2, and their median is 1.
    for (const double x : v) d.push_back(std::fabs(x - st.median));
    std::sort(d.begin(), d.end());
    st.mad_std = korimo::inspect::kMadToSigma * median(d);
    return st;
}

// One row of the parameter table at the end: how to build the image, and which rectangle of it to
// measure.
struct TStatsCase {
    std::string name;
    std::int32_t typ;
    int width;
    int height;
    // A function rather than the values themselves, so an image of over a million pixels is
    // generated when its case runs, not when the table is set up.
    std::function<std::vector<double>()> values;
    // Corners are 1-based and inclusive, and are passed on as written, so they may be reversed or
    // lie outside the image.
    TPixelRect rect;
};

// The fixed seed makes a case repeat the same values from run to run.
std::vector<double> Uniform(int n, double lo, double hi, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = u(random);
    return v;
}

// Floats over many magnitudes and both signs, with repeats and the non-finite values.
std::vector<double> WildFloats(int n, unsigned seed) {
    // Needs n of at least 4, because elements 1 to 3 are overwritten at the end.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(-30, 30);
    std::vector<double> v;
    for (int i = 0; i < n; ++i) {
        // Exponents from -30 to 30 stay inside the range of normal floats, so the cast below
        // neither overflows nor reaches zero.
        const double magnitude = std::pow(10.0, exponent(random));
        v.push_back((i % 3 == 0 ? -1 : 1) * static_cast<float>(magnitude));
    }
    for (int i = 0; i < n; i += 17) v[static_cast<std::size_t>(i)] = 0.0;
    // Runs after the loop for 0.0 and wins where both hit: index 51 is 3 x 17 and also 5 + 2 x 23,
    // so it ends as -0.0. The two zeros compare equal but differ in their bits.
    for (int i = 5; i < n; i += 23) v[static_cast<std::size_t>(i)] = -0.0;
    v[1] = kNaN;
    v[2] = kInf;
    v[3] = -kInf;
    return v;
}

// Holds no state; it only gives TEST_P its parameter type.
class Statistics : public ::testing::TestWithParam<TStatsCase> {};

TEST_P(Statistics, AgreeWithTheSortedModel) {
    const TStatsCase& c = GetParam();
    const TRawImage image = ImageOf(c.typ, c.width, c.height, c.values());
    const TStatistics got = ComputeStatistics(image, c.rect);
    const TStatistics want = Model(image, c.rect);
    EXPECT_EQ(got.count, want.count);
    EXPECT_EQ(got.nonfinite, want.nonfinite);
    // NaN is unequal to itself, so two NaN results need their own test. Everything else must be
    // equal to the last bit, since these measures do not depend on the order of summing.
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    EXPECT_PRED2(same, got.min, want.min);
    EXPECT_PRED2(same, got.max, want.max);
    EXPECT_PRED2(same, got.median, want.median);
    EXPECT_PRED2(same, got.mad_std, want.mad_std);
    // Returns early because EXPECT_NEAR fails on NaN even when both sides are NaN.
    if (want.count == 0) {
        EXPECT_TRUE(std::isnan(got.mean) && std::isnan(got.stddev) && std::isnan(got.zscale[0]));
        return;
    }
    // Using the larger of the two keeps the tolerance meaningful when the mean is near 0. For
    // noise of 3 around 32000 it allows about 3.2e-8 on the mean and 3.2e-5 on the deviation.
    const double scale = std::max(std::fabs(want.mean), want.stddev);
    EXPECT_NEAR(got.mean, want.mean, 1e-12 * scale);
    EXPECT_NEAR(got.stddev, want.stddev, 1e-9 * scale);
    // The rectangle is ordered but not clipped here, so {-3, 4, 99, 99} reaches ZScaleCuts as it
    // stands and must still give the same cuts.
    const auto z = korimo::inspect::ZScaleCuts(image, c.rect.Ordered());
    EXPECT_EQ(got.zscale[0], z.low);
    EXPECT_EQ(got.zscale[1], z.high);
}

// A region a user names keeps its pixels in the image and is refused when it has none there.
TEST(RegionStatistics, AreThoseOfThePixelsInTheImageAndNoneIsWrongInput) {
    const TRawImage image = ImageOf(9, 6, 4, Uniform(24, -100, 100, 7));
    struct TRegion {
        const char* name;
        TPixelRect rect;
        bool inside;
    };
    // On this 6 by 4 image {20, 4, 6, 1} orders to {6, 1, 20, 4} and clips to column 6, rows 1 to
    // 4, so 4 pixels; {0, 0, 1, 1} leaves only pixel (1, 1).
    const TRegion regions[] = {
        {"the whole image", {1, 1, 6, 4}, true},
        {"reaching out on every side", {-3, -2, 9, 8}, true},
        {"corners reversed, touching the last column only", {20, 4, 6, 1}, true},
        {"one pixel at a corner", {0, 0, 1, 1}, true},
        {"left of the image", {-5, 1, 0, 4}, false},
        {"below the last row", {1, 5, 6, 9}, false},
        {"beyond both sides", {7, 5, 8, 6}, false},
    };
    for (const TRegion& r : regions) {
        if (!r.inside) {
            // ComputeStatistics answers a rectangle wholly outside with a count of 0, as a case in
            // the table below expects; the region function has to throw instead.
            EXPECT_THROW(korimo::inspect::ComputeRegionStatistics(image, r.rect),
                         korimo::inspect::EOutsideImage)
                << r.name;
            continue;
        }
        const TStatistics got = korimo::inspect::ComputeRegionStatistics(image, r.rect);
        const TStatistics want = Model(image, r.rect);
        EXPECT_EQ(got.count, want.count) << r.name;
        EXPECT_EQ(got.median, want.median) << r.name;
    }
}

// The median of |v - centre| of float values, whether the values near the middle are listed and
// sorted at once or narrowed first by passes of counting (a list limit of 0 narrows down to a
// single value), equals the sorted model's, for centres that are floats, doubles between two
// floats and values far off.
TEST(MedianDeviation, IsTheSortedModelsWhetherListedOrNarrowed) {
    struct TCase {
        const char* name;
        int width, height;
        std::vector<double> values;
    };
    std::vector<double> ties(40 * 30, 1.0);
    for (std::size_t i = 0; i < ties.size(); i += 2) ties[i] = std::nextafter(1.0f, 2.0f);
    // Runs last, so it also replaces some of the values set just before, index 14 for example.
    for (std::size_t i = 0; i < ties.size(); i += 7) ties[i] = -1.0;
    std::vector<double> two(30 * 20, 2.0);
    // 300 values of 2 and 300 of 3 put the median at 2.5, which no pixel has, and every deviation
    // from it is 0.5.
    for (std::size_t i = 0; i < two.size() / 2; ++i) two[i] = 3.0;
    const TCase cases[] = {
        {"many magnitudes and non-finite values", 30, 20, WildFloats(600, 21)},
        {"neighbouring floats and their negatives", 40, 30, ties},
        {"two values, half each", 30, 20, two},
        {"one value", 9, 9, std::vector<double>(81, -5.5)},
        {"noise on a high level", 50, 40, korimo::inspect::testing::Noise(50, 40, 1e6, 3, 22)},
        {"one value and a few others", 20, 20,
         [] {
             // Nearly all zeros, with a subnormal float, a value near the negative end of the
             // float range, and 1: median and median deviation are both 0.
             std::vector<double> v(400, 0.0);
             v[3] = 1e-40;
             v[5] = -3e38;
             v[7] = 1;
             return v;
         }()},
    };
    for (const TCase& c : cases) {
        const TRawImage image = ImageOf(32, c.width, c.height, c.values);
        const korimo::inspect::TOrderedValues values(image, image.Whole());
        std::vector<double> finite;
        for (const double v : c.values) {
            // Rounded to float like the pixels of the image; deviations of the unrounded doubles
            // would not match exactly.
            if (std::isfinite(v)) finite.push_back(static_cast<float>(v));
        }
        std::sort(finite.begin(), finite.end());
        const double median = values.Median();
        // The second centre is one double step above the median. Around 1e30 the noise near 1e6
        // vanishes in rounding, so every deviation there is exactly 1e30, one big tie.
        const double centres[] = {median, std::nextafter(median, kInf), 0.0, 1e30,
                                  (finite.front() + finite.back()) / 2};
        for (const double centre : centres) {
            std::vector<double> d;
            for (const double v : finite) d.push_back(std::fabs(v - centre));
            std::sort(d.begin(), d.end());
            const std::size_t n = d.size();
            const double want = n % 2 == 1 ? d[n / 2] : (d[n / 2 - 1] + d[n / 2]) / 2;
            // The limit may change only the way to the result, so each one is held to the same
            // exact value.
            for (const std::int64_t limit : {std::int64_t{0}, std::int64_t{1}, std::int64_t{5},
                                             korimo::inspect::TOrderedValues::kListLimit}) {
                EXPECT_EQ(values.Spread(centre, limit).medianAbsoluteDeviation, want)
                    << c.name << ", centre " << centre << ", list limit " << limit;
            }
        }
    }
}

// An image whose size has no pixels has no statistics, asked for as a whole or by any region: one
// error that names its size, not a count of 0 here and a region outside the image there.
TEST(Statistics, OfAnImageWithoutPixelsAreRefusedNamingItsSize) {
    struct TCase {
        const char* name;
        std::int32_t dx, dy;
        const char* message;
    };
    // The expected texts carry the size in full, not cut to 16 bits: 0x8005 appears as 32768 + 5 =
    // 32773.
    const TCase cases[] = {
        {"a negative dx", -6, 5, "Das Bild hat keine Pixel (dx -6, dy 5)"},
        {"dy with bit 15 set", 6, 0x8005, "Das Bild hat keine Pixel (dx 6, dy 32773)"},
        {"dx of 65536, whose low 16 bits are 0", 65536, 5,
         "Das Bild hat keine Pixel (dx 65536, dy 5)"},
        {"no size", 0, 0, "Das Bild hat keine Pixel (dx 0, dy 0)"},
    };
    for (const TCase& c : cases) {
        TRawImage image;
        // Reading must succeed even for these sizes; the refusal is expected only once statistics
        // are asked for.
        ASSERT_TRUE(korimo::inspect::RawImageFromBytes(
            korimo::testing::OESFileBytes(korimo::testing::MakeHeader(c.dx, c.dy, 9), {}), image))
            << c.name;
        ASSERT_EQ(image.Pixels(), 0) << c.name;
        // Turns every outcome into a string, so a wrong kind of error or none at all shows up as a
        // mismatch with the expected message. EOutsideImage is caught first because it is an
        // EMeasurement too.
        const auto refused = [&](auto compute) {
            try {
                compute();
            } catch (const korimo::inspect::EOutsideImage&) {
                return std::string("outside the image");
            } catch (const korimo::inspect::EMeasurement& e) {
                return e.Message();
            }
            return std::string("no error");
        };
        EXPECT_EQ(refused([&] { ComputeStatistics(image, image.Whole()); }), c.message) << c.name;
        EXPECT_EQ(refused([&] { ComputeStatistics(image, {1, 1, 3, 3}); }), c.message) << c.name;
        EXPECT_EQ(refused([&] {
                      korimo::inspect::ComputeRegionStatistics(image, {1, 1, 1, 1});
                  }),
                  c.message)
            << c.name;
        // The window's own count of the values stays a count of none.
        EXPECT_EQ(ComputeStatistics(korimo::inspect::TOrderedValues(image, image.Whole())).count,
                  0);
    }
}

// Each row gives name, type, width, height, values and rectangle. The last argument uses the row's
// name as the test's name, so names must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Statistics,
    ::testing::Values(
        TStatsCase{"Typ4_odd_count", 4, 7, 5, [] { return Uniform(35, 0, 255, 1); }, {1, 1, 7, 5}},
        TStatsCase{"Typ9_even_count_with_negatives",
                   9,
                   8,
                   6,
                   [] { return Uniform(48, -32768, 32767, 2); },
                   {1, 1, 8, 6}},
        TStatsCase{"Typ9_rectangle_corners_reversed",
                   9,
                   9,
                   7,
                   [] { return Uniform(63, -300, 300, 3); },
                   {8, 6, 2, 3}},
        TStatsCase{"Typ9_one_pixel", 9, 4, 4, [] { return Uniform(16, 0, 100, 4); }, {2, 3, 2, 3}},
        TStatsCase{"Typ9_narrow_spread_on_a_high_level",
                   9,
                   40,
                   30,
                   [] { return korimo::inspect::testing::Noise(40, 30, 32000, 3, 5); },
                   {1, 1, 40, 30}},
        TStatsCase{"Typ9_rectangle_reaching_outside",
                   9,
                   6,
                   6,
                   [] { return Uniform(36, -9, 9, 6); },
                   {-3, 4, 99, 99}},
        TStatsCase{"Typ9_rectangle_wholly_outside",
                   9,
                   6,
                   6,
                   [] { return Uniform(36, 0, 9, 7); },
                   {7, 7, 9, 9}},
        TStatsCase{"Typ32_many_magnitudes_and_nonfinite",
                   32,
                   30,
                   20,
                   [] { return WildFloats(600, 8); },
                   {1, 1, 30, 20}},
        TStatsCase{"Typ32_large_image_buckets_of_many_values",
                   32,
                   300,
                   200,
                   [] { return korimo::inspect::testing::Noise(300, 200, 1e6, 2, 9); },
                   {1, 1, 300, 200}},
        TStatsCase{"Typ9_large_enough_for_two_threads",
                   9,
                   1100,
                   1000,
                   [] { return korimo::inspect::testing::Noise(1100, 1000, 500, 40, 12); },
                   {1, 1, 1100, 1000}},
        TStatsCase{"Typ32_large_enough_for_two_threads",
                   32,
                   1100,
                   1000,
                   [] {
                       auto v = korimo::inspect::testing::Noise(1100, 1000, -3, 0.5, 13);
                       // Spreads 1086 NaN over the whole image, so a count of them that is
                       // gathered in parts has to be added up correctly.
                       for (std::size_t i = 7; i < v.size(); i += 1013) v[i] = kNaN;
                       return v;
                   },
                   {1, 1, 1100, 1000}},
        TStatsCase{"Typ34_ties_in_one_bucket",
                   34,
                   10,
                   10,
                   [] {
                       std::vector<double> v(100, 1.0);
                       // Leaves 50 values of 1, 49 of the next float and one of the float after
                       // that. Sorted, indices 49 and 50 hold different neighbours, so the median
                       // falls between two adjacent floats.
                       for (int i = 0; i < 49; ++i) v[static_cast<std::size_t>(i)] = 1.0000001f;
                       v[99] = 1.0000002f;
                       return v;
                   },
                   {1, 1, 10, 10}},
        // A million values and more in the bucket of the middle deviation: narrowed by passes
        // of counting instead of a list of them all.
        TStatsCase{"Typ32_one_value_over_a_large_image",
                   32,
                   1100,
                   1000,
                   [] { return std::vector<double>(1100 * 1000, 1000.0); },
                   {1, 1, 1100, 1000}},
        TStatsCase{"Typ32_two_thirds_zeros",
                   32,
                   1100,
                   1000,
                   [] {
                       auto v = korimo::inspect::testing::Noise(1100, 1000, 500, 40, 14);
                       for (std::size_t i = 0; i < v.size(); ++i) {
                           // Keeps every third value, so 733333 of 1100000 are zero. That is more
                           // than half, which makes median and median deviation 0 while the mean
                           // stays well above.
                           if (i % 3 != 0) v[i] = 0.0;
                       }
                       return v;
                   },
                   {1, 1, 1100, 1000}},
        TStatsCase{"Typ34_nothing_finite",
                   34,
                   2,
                   2,
                   [] {
                       // Here the count is 0 but nonfinite is 4, unlike a rectangle outside the
                       // image, where both are 0.
                       return std::vector{kNaN, kInf, -kInf, kNaN};
                   },
                   {1, 1, 2, 2}}),
    [](const auto& row) { return row.param.name; });

}  // namespace
