/*
 * Compares rendered viewports with greys worked out separately in the tests. Render reduces an
 * image to a pyramid, prepares the grey mapping and draws one viewport; the expected index comes
 * from GreyIndex, applied to a single pixel at zoom 1 and above and to a mean of the covered
 * pixels below it. Image pixels count from 1, pixel x reaching from x - 0.5 to x + 0.5, and device
 * pixels count from 0, so an origin of 0.5 puts the image's corner on the view's corner. The last
 * test covers RenderWholeGrey, which gives plain grey bytes instead of indices.
 */
#include "inspect/renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "images.h"

namespace {

using korimo::inspect::GreyIndex;
using korimo::inspect::TCurve;
using korimo::inspect::TGreyMapping;
using korimo::inspect::TPyramid;
using korimo::inspect::TRawImage;
using korimo::inspect::TRendered;
using korimo::inspect::TStretch;
using korimo::inspect::TViewport;
using korimo::inspect::testing::ImageOf;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The raw table has to be built for the image's typ before drawing; GuardsItsContract expects a
// std::logic_error for a typ 9 image without it. Pyramid and mapping are made anew for each call,
// so neither carries anything over to the next rendering.
TRendered Render(const TRawImage& image, const TStretch& stretch, const TViewport& viewport) {
    const TPyramid pyramid(image);
    TGreyMapping mapping(stretch);
    mapping.BuildRawTable(image.Typ());
    TRendered out;
    korimo::inspect::RenderViewport(image, pyramid, mapping, viewport, out);
    return out;
}

// The grey index of device column i and row j, both from 0; rows lie one after another, each
// out.width long. Neither i nor j is checked against the bounds.
int At(const TRendered& out, int i, int j) {
    return out.indices[static_cast<std::size_t>(j) * static_cast<std::size_t>(out.width) +
                       static_cast<std::size_t>(i)];
}

// The fixed seed gives the same values on each run with one standard library. Rounding makes them
// whole, so that integer types can hold them as long as lo and hi fit the type.
std::vector<double> Random(int n, double lo, double hi, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& x : v) x = std::round(u(random));
    return v;
}

struct TNearestCase {
    std::string name;
    std::int32_t typ;
    TViewport viewport;
};

class Enlarged : public ::testing::TestWithParam<TNearestCase> {};

// At zoom 1 and above each device pixel shows the image pixel under its centre.
TEST_P(Enlarged, ShowsThePixelUnderEachCentre) {
    const auto& c = GetParam();
    auto values = Random(37 * 23, 0, 250, 3);
    if (c.typ == 32) values[100] = kNaN;
    const TRawImage image = ImageOf(c.typ, 37, 23, values);
    const TStretch stretch{{10.5, 240}, TCurve::Sqrt, false};
    const TRendered out = Render(image, stretch, c.viewport);
    const TViewport& v = c.viewport;
    for (int j = 0; j < v.height; ++j) {
        for (int i = 0; i < v.width; ++i) {
            // Adding 0.5 before floor turns a position into a pixel number, as pixel x starts at x
            // - 0.5. With origin 3.3 and zoom 2.5, device column 1 has its centre at 3.3 + 1.5 /
            // 2.5 = 3.9, and floor(4.4) is pixel 4.
            const double x = std::floor(v.originX + (i + 0.5) / v.zoom + 0.5);
            const double y = std::floor(v.originY + (j + 0.5) / v.zoom + 0.5);
            const bool inside = x >= 1 && x <= 37 && y >= 1 && y <= 23;
            const int want =
                inside ? GreyIndex(stretch, image.Value(int(x), int(y))) : v.outsideIndex;
            ASSERT_EQ(At(out, i, j), want) << i << "," << j;
        }
    }
}

// Typ9_partly_outside runs over all four edges of the 37 x 23 image: 80 / 1.5 columns from -5 end
// near 48.3, and 50 / 1.5 rows from -3 end near 30.3.
INSTANTIATE_TEST_SUITE_P(
    Viewports, Enlarged,
    ::testing::Values(TNearestCase{"Typ9_whole_at_1", 9, {0.5, 0.5, 1, 37, 23, 0}},
                      TNearestCase{"Typ4_at_2_5_offset", 4, {3.3, 2.7, 2.5, 40, 30, 0}},
                      TNearestCase{"Typ32_at_32_with_nonfinite", 32, {-1.2, 3.9, 32, 200, 90, 0}},
                      TNearestCase{"Typ9_partly_outside", 9, {-5, -3, 1.5, 80, 50, 77}},
                      TNearestCase{
                          "Typ9_large_view_drawn_in_two_halves", 9, {0.1, 0.2, 20, 760, 470, 0}}),
    [](const auto& row) { return row.param.name; });

TEST(Renderer, TellsWhichDevicePixelsShowTheImage) {
    const TRawImage image = ImageOf(9, 10, 8, Random(80, 0, 9, 1));
    const TRendered out = Render(image, {{0, 9}}, {-1.5, 0.5, 2, 30, 20, 77});
    // The image's left edge 0.5 falls on (0.5 + 1.5) * 2 = 4 and its right edge 10.5 on (10.5 +
    // 1.5) * 2 = 24. shownX1 and shownY1 are the first positions past the image, so row 16 already
    // has the outside index.
    EXPECT_EQ(out.shownX0, 4);
    EXPECT_EQ(out.shownX1, 24);
    EXPECT_EQ(out.shownY0, 0);
    EXPECT_EQ(out.shownY1, 16);
    EXPECT_EQ(At(out, 3, 0), 77);
    EXPECT_EQ(At(out, 4, 16), 77);
}

// At zoom 1/2^k with the device pixels on the blocks, each shows its block's mean exactly.
TEST(Renderer, ShowsBlockMeansWhenReducedByPowersOfTwo) {
    const int w = 64, h = 48;
    const TRawImage image = ImageOf(9, w, h, Random(w * h, -1000, 1000, 5));
    const TStretch stretch{{-1000.3, 1000.7}, TCurve::Asinh, false};
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const int s = 1 << k;
        const TRendered out = Render(image, stretch, {0.5, 0.5, 1.0 / s, w / s, h / s, 0});
        for (int j = 0; j < h / s; ++j) {
            for (int i = 0; i < w / s; ++i) {
                double sum = 0;
                for (int y = 1; y <= s; ++y)
                    for (int x = 1; x <= s; ++x) sum += image.Value(i * s + x, j * s + y);
                // Equality can be asked for: the sum of whole numbers is exact in a double and s *
                // s is a power of two, so the division adds no rounding.
                ASSERT_EQ(At(out, i, j), GreyIndex(stretch, sum / (s * s))) << i << "," << j;
            }
        }
    }
}

// Values near the largest float, with and without a value that is not finite among them, give the
// grey of their mean at every zoom below 1:1: the sums neither overflow to the non-finite colour
// nor turn into the white of a wrong level.
TEST(Renderer, ShowsMeansOfValuesNearTheLargestFloat) {
    const int w = 64, h = 40;
    const double largest = std::numeric_limits<float>::max();
    std::vector<double> values(static_cast<std::size_t>(w * h));
    // Two neighbours add up to 1.96 times the largest float, so a float sum would already be
    // infinite, while their mean of 0.98 times it is still in range.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = (i % 2 == 0 ? 0.99 : 0.97) * largest;
    std::vector<double> negative(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) negative[i] = -values[i];
    std::vector<double> withNaN = values;
    withNaN[5] = kNaN;
    const TStretch stretch{{-largest, largest}, TCurve::Linear, false};
    const int bright = GreyIndex(stretch, 0.98 * largest);
    const int dark = GreyIndex(stretch, -0.98 * largest);
    struct TCase {
        const char* name;
        const std::vector<double>& values;
        int level;
    };
    for (const TCase& c : {TCase{"positive", values, bright}, TCase{"negative", negative, dark},
                           TCase{"one not a number", withNaN, bright}}) {
        const TRawImage image = ImageOf(32, w, h, c.values);
        for (const double zoom : {0.7, 0.5, 0.3, 1.0 / 8, 1.0 / 32}) {
            const TRendered out = Render(image, stretch, {0.5, 0.5, zoom, 40, 30, 0});
            for (int j = out.shownY0; j < out.shownY1; ++j) {
                for (int i = out.shownX0; i < out.shownX1; ++i) {
                    ASSERT_NEAR(At(out, i, j), c.level, 1)
                        << c.name << ", zoom " << zoom << " at " << i << "," << j;
                }
            }
        }
    }
}

// The exact mean of what a device pixel covers, each pixel weighted by the part covered.
double AreaMean(const TRawImage& image, const TViewport& v, int i, int j) {
    // Clipping to the image, from 0.5 to its size + 0.5, makes a device pixel on the border
    // average only the part inside. The caller must pass one that overlaps the image; otherwise
    // area stays 0 and the result is not a number.
    const double ax = std::max(v.originX + i / v.zoom, 0.5);
    const double bx = std::min(v.originX + (i + 1) / v.zoom, image.Width() + 0.5);
    const double ay = std::max(v.originY + j / v.zoom, 0.5);
    const double by = std::min(v.originY + (j + 1) / v.zoom, image.Height() + 0.5);
    double sum = 0, area = 0;
    for (int y = 1; y <= image.Height(); ++y) {
        const double oy = std::min(by, y + 0.5) - std::max(ay, y - 0.5);
        if (oy <= 0) continue;
        for (int x = 1; x <= image.Width(); ++x) {
            // The width shared by the device pixel and image column x. For origin 0.5, zoom 0.3
            // and i = 0 the span is 0.5 to 3.83: columns 1 to 3 weigh 1 and column 4 weighs 0.33,
            // which on the ramp gives 7.33 / 3.33 = 2.2.
            const double ox = std::min(bx, x + 0.5) - std::max(ax, x - 0.5);
            if (ox <= 0) continue;
            sum += ox * oy * image.Value(x, y);
            area += ox * oy;
        }
    }
    return sum / area;
}

struct TReducedCase {
    std::string name;
    double zoom;
    double originX;
    double originY;
};

class Reduced : public ::testing::TestWithParam<TReducedCase> {};

// On a ramp of one grey level per column, any zoom below 1 shows the area mean within half a
// pyramid cell (the pyramid's cells are spread evenly over what a device pixel covers of them):
// a device pixel shifted by one would be off by 1 / zoom levels.
TEST_P(Reduced, ShowsTheAreaMeanOfARamp) {
    const auto& c = GetParam();
    const int w = 300, h = 40;
    std::vector<double> values;
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) values.push_back(x);
    const TRawImage image = ImageOf(32, w, h, values);
    const TStretch stretch{{0, 255}, TCurve::Linear, false};
    const TViewport v{c.originX,
                      c.originY,
                      c.zoom,
                      static_cast<int>(w * c.zoom) + 3,
                      static_cast<int>(h * c.zoom) + 3,
                      0};
    const TRendered out = Render(image, stretch, v);
    // The pyramid level expected for the zoom, then a tolerance of half its cell plus one: zoom
    // 0.3 gives floor(1.74) = 1 and 2 / 2 + 1 = 2 grey levels, zoom 1/32 gives 5 and 32 / 2 + 1 =
    // 17.
    const int level = std::clamp(static_cast<int>(std::floor(std::log2(1 / c.zoom))), 0, 5);
    const int allowed = (1 << level) / 2 + 1;
    for (int j = out.shownY0; j < out.shownY1; ++j) {
        for (int i = out.shownX0; i < out.shownX1; ++i) {
            const int want = GreyIndex(stretch, AreaMean(image, v, i, j));
            ASSERT_LE(std::abs(At(out, i, j) - want), allowed) << i << "," << j;
        }
    }
    // Without this an empty shown range would skip the loops above and pass.
    EXPECT_GT(out.shownX1 - out.shownX0, static_cast<int>(w * c.zoom) - 2);
}

INSTANTIATE_TEST_SUITE_P(Zooms, Reduced,
                         ::testing::Values(TReducedCase{"z0_7", 0.7, 0.9, 0.2},
                                           TReducedCase{"z0_5", 0.5, 0.5, 0.5},
                                           TReducedCase{"z0_3", 0.3, 2.25, 1.1},
                                           TReducedCase{"fit_0_24", 0.24, 0.5, 0.5},
                                           TReducedCase{"z1_17", 1.0 / 17, 3.7, 0.5},
                                           TReducedCase{"z1_32", 1.0 / 32, 0.5, 0.5}),
                         [](const auto& row) { return row.param.name; });

// A single bright pixel on a dark sky is never lost below 1:1: its flux is spread over the few
// device pixels around it and adds up to what it holds.
TEST(Renderer, LosesNoStarBelowOneToOne) {
    const int w = 200, h = 150;
    for (const double zoom : {0.7, 0.3, 0.24, 1.0 / 16, 1.0 / 32}) {
        for (int step = 0; step < 7; ++step) {
            // Star and origin move by different amounts, which changes where the star falls within
            // a device pixel.
            const int sx = 60 + 7 * step, sy = 40 + 5 * step;
            SCOPED_TRACE(std::to_string(zoom) + " star at " + std::to_string(sx) + "," +
                         std::to_string(sy));
            std::vector<double> values(static_cast<std::size_t>(w * h), 0.0);
            const double star = 1000;
            values[static_cast<std::size_t>((sy - 1) * w + (sx - 1))] = star;
            const TRawImage image = ImageOf(32, w, h, values);
            // The whole star is 200 levels once spread over device pixels.
            const double high = 255 * star * zoom * zoom / 200;
            // Even at zoom 0.7 the view spans 80 / 0.7 = 114 columns and rows, so the star, at
            // 102,70 in the last step, stays inside.
            const TViewport v{0.5 + 0.37 * step, 0.5 + 0.21 * step, zoom, 80, 80, 0};
            const TRendered out = Render(image, {{0, high}}, v);
            // If all the light fell into one device pixel, its mean would be star * zoom * zoom,
            // and with high as the upper cut that is 200 of 255.
            int total = 0, lit = 0;
            double cx = 0, cy = 0;
            for (int j = 0; j < v.height; ++j) {
                for (int i = 0; i < v.width; ++i) {
                    const int g = At(out, i, j);
                    total += g;
                    lit += g > 0;
                    cx += g * (i + 0.5);
                    cy += g * (j + 0.5);
                }
            }
            ASSERT_GT(total, 0);
            EXPECT_LE(total, 200);
            // Each lit pixel may lose up to one level when its grey is rounded down, so with 4 lit
            // ones a total of 196 is still enough.
            EXPECT_GE(total, 200 - lit);
            // Its light stays where it is, within a device pixel.
            EXPECT_NEAR(cx / total, (sx - v.originX) * zoom, 1.0);
            EXPECT_NEAR(cy / total, (sy - v.originY) * zoom, 1.0);
        }
    }
}

// A large view, drawn in two halves at once, shows what its rows show drawn as small views.
TEST(Renderer, DrawsALargeViewAsItsRowsAlone) {
    const int w = 1200, h = 900;
    auto values = Random(w * h, 0, 3000, 8);
    values[12345] = kNaN;
    for (const std::int32_t typ : {9, 32}) {
        SCOPED_TRACE(typ);
        const TRawImage image = ImageOf(typ, w, h, values);
        const TStretch stretch{{100, 2900}, TCurve::Log, false};
        const TViewport whole{3.3, 1.7, 0.7, 840, 630, 0};
        const TRendered all = Render(image, stretch, whole);
        for (int band = 0; band < 630; band += 90) {
            TViewport part = whole;
            // Device row band lies at originY + band / zoom in the image: band 90 starts at 1.7 +
            // 90 / 0.7 = 130.27. Row j of the part then has to equal row band + j of the whole
            // exactly.
            part.originY = whole.originY + band / whole.zoom;
            part.height = 90;
            const TRendered rows = Render(image, stretch, part);
            for (int j = 0; j < 90; ++j)
                for (int i = 0; i < 840; ++i)
                    ASSERT_EQ(At(rows, i, j), At(all, i, band + j)) << i << "," << band + j;
        }
    }
}

TEST(Renderer, MarksWhatHoldsNothingFinite) {
    std::vector<double> values(16 * 16);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = double(i % 200);
    values[4 * 16 + 4] = kNaN;  // (5, 5)
    // A 4 x 4 block of alternating not-a-number and infinity, placed so that at zoom 1/4 one
    // device pixel covers just this block.
    for (int y = 9; y <= 12; ++y)
        for (int x = 9; x <= 12; ++x)
            values[static_cast<std::size_t>((y - 1) * 16 + (x - 1))] =
                (x + y) % 2 ? kNaN : std::numeric_limits<double>::infinity();
    const TRawImage image = ImageOf(32, 16, 16, values);
    const TStretch stretch{{0, 200}};
    const TRendered full = Render(image, stretch, {0.5, 0.5, 1, 16, 16, 0});
    EXPECT_EQ(At(full, 4, 4), korimo::inspect::kNonFiniteIndex);
    EXPECT_EQ(At(full, 3, 4), GreyIndex(stretch, image.Value(4, 5)));
    const TRendered quarter = Render(image, stretch, {0.5, 0.5, 0.25, 4, 4, 0});
    // The block 5..8 x 5..8 holds one non-finite pixel: the mean of the other 15.
    double sum = 0;
    for (int y = 5; y <= 8; ++y)
        for (int x = 5; x <= 8; ++x)
            if (std::isfinite(image.Value(x, y))) sum += image.Value(x, y);
    EXPECT_EQ(At(quarter, 1, 1), GreyIndex(stretch, sum / 15));
    // The block 9..12 x 9..12 holds nothing finite.
    EXPECT_EQ(At(quarter, 2, 2), korimo::inspect::kNonFiniteIndex);
    // The block above it, 9..12 x 5..8, is finite throughout and must not be marked.
    EXPECT_NE(At(quarter, 2, 1), korimo::inspect::kNonFiniteIndex);
    const TRendered reduced = Render(image, stretch, {8.5, 8.5, 0.6, 3, 3, 0});
    EXPECT_EQ(At(reduced, 0, 0), korimo::inspect::kNonFiniteIndex);  // 8.5..10.17: 9..10 only
}

TEST(Renderer, GuardsItsContract) {
    const TRawImage image = ImageOf(9, 4, 4, Random(16, 0, 9, 1));
    // 1/33 and 33 lie just past 1/32 and 32, the extreme zooms that other tests draw.
    EXPECT_THROW(Render(image, {{0, 9}}, {0.5, 0.5, 1.0 / 33, 4, 4, 0}), std::logic_error);
    EXPECT_THROW(Render(image, {{0, 9}}, {0.5, 0.5, 33, 4, 4, 0}), std::logic_error);
    EXPECT_THROW(Render(image, {{0, 9}}, {0.5, 0.5, 1, -1, 4, 0}), std::logic_error);
    const TPyramid pyramid(image);
    TRendered out;
    const TGreyMapping noRawTable(TStretch{{0, 9}});
    EXPECT_THROW(korimo::inspect::RenderViewport(image, pyramid, noRawTable, {}, out),
                 std::logic_error);
}

}  // namespace

namespace {

// The whole image in grey: every pixel its level as plain grey, in the file's row order, and a
// non-finite pixel black; inverted it is the other way round.
TEST(RenderWholeGrey, GivesEachPixelItsPlainGrey) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<double> values = {0, 10, 20, 30, 40, nan, 50, 60, 70, 80, 90, 100};
    const auto image = korimo::inspect::testing::ImageOf(32, 4, 3, values);
    const korimo::inspect::TPyramid pyramid(image);
    for (const bool invert : {false, true}) {
        const korimo::inspect::TStretch stretch{{10, 90}, korimo::inspect::TCurve::Sqrt, invert};
        // No raw table is built here, unlike for RenderViewport.
        const korimo::inspect::TGreyMapping mapping(stretch);
        std::vector<std::uint8_t> grey;
        korimo::inspect::RenderWholeGrey(image, pyramid, mapping, grey);
        ASSERT_EQ(grey.size(), values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(i);
            const int level = korimo::inspect::GreyIndex(stretch, values[i]);
            // Levels 0 to 254 are stretched to 0 to 255, with 127 added for rounding: level 127
            // becomes 32512 / 254 = 128. The pixel that is not a number is expected to be 0
            // whether or not invert is set.
            EXPECT_EQ(grey[i], std::isnan(values[i]) ? 0 : (255 * level + 127) / 254);
        }
        // The value 0 lies below the cut 10 and 100 above the cut 90, so both are held at the ends
        // of the scale.
        EXPECT_EQ(grey[0], invert ? 255 : 0);
        EXPECT_EQ(grey[11], invert ? 0 : 255);
    }
}

}  // namespace
