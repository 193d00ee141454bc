/*
 * Checks how a histogram divides a range into bins and which range is chosen for given cuts.
 * ImageOf builds a one-row image, TOrderedValues puts its finite values in order, and
 * ComputeHistogram and HistogramRange work on these. The table of cases fixes the start, width and
 * counts of the bins; the later tests fix the range, first alone and then fed into
 * ComputeHistogram. Expected numbers are compared exactly, which works because they are whole
 * numbers or powers of two.
 */
#include "inspect/histogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "images.h"
#include "inspect/statistics.h"

namespace {

using korimo::inspect::ComputeHistogram;
using korimo::inspect::TCuts;
using korimo::inspect::THistogram;
using korimo::inspect::TOrderedValues;
using korimo::inspect::testing::ImageOf;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// range and bins are what is asked for, the members from low on what must come back. The two may
// differ: reversed ends are swapped, and whole-number data can move the start and reduce the
// number of bins.
struct THistogramCase {
    std::string name;
    std::int32_t typ;
    std::vector<double> values;  // one row
    TCuts range;
    int bins;
    double low;
    double binWidth;
    std::vector<std::int64_t> counts;
    std::int64_t below;
    std::int64_t above;
};

class Histogram : public ::testing::TestWithParam<THistogramCase> {};

TEST_P(Histogram, CountsTheValuesOfEachBin) {
    const auto& c = GetParam();
    const auto image = ImageOf(c.typ, static_cast<int>(c.values.size()), 1, c.values);
    const TOrderedValues values(image, image.Whole());
    // For whole numbers bins is an upper limit, as a bin is at least 1 wide and spans whole steps:
    // 3 to 7 with 10 asked gives 5 bins of width 1.
    const THistogram h = ComputeHistogram(values, c.range, c.bins);
    // The start is rounded down for whole numbers: -2.5 to 0.5 in 2 bins covers -3 to 0, four
    // values, hence width 2 from -3, and the value 1 counts as above.
    EXPECT_EQ(h.low, c.low);
    EXPECT_EQ(h.binWidth, c.binWidth);
    EXPECT_EQ(h.counts, c.counts);
    // The last bin includes its upper end, so with 0 to 4 in 4 bins the value 4 is counted beside
    // 3.99 while 4.01 is above. NaN and infinity appear in no count, not even in below and above.
    EXPECT_EQ(h.below, c.below);
    EXPECT_EQ(h.above, c.above);
}

// A range near the limits of double is cut to plus and minus 2^1022, so its width stays finite:
// 2^1023 over 4 bins gives 2^1021. Beside so large a start -1 is lost to rounding, and -1, 0 and 1
// all fall into bin 2. A NaN end becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Histogram,
    ::testing::Values(
        THistogramCase{"Typ9_two_values_a_bin",
                       9,
                       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                       {1, 10},
                       5,
                       1,
                       2,
                       {2, 2, 2, 2, 2},
                       0,
                       0},
        THistogramCase{"Typ9_a_bin_a_value_the_rest_outside",
                       9,
                       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                       {3, 7},
                       10,
                       3,
                       1,
                       {1, 1, 1, 1, 1},
                       2,
                       3},
        THistogramCase{"Typ9_negative_and_fractional_range",
                       9,
                       {-3, -2, -2, 0, 1},
                       {-2.5, 0.5},
                       2,
                       -3,
                       2,
                       {3, 1},
                       0,
                       1},
        THistogramCase{"Typ9_cuts_reversed", 9, {5, 6, 7}, {7, 5}, 3, 5, 1, {1, 1, 1}, 0, 0},
        THistogramCase{"Typ4_whole_bins_of_three",
                       4,
                       {0, 1, 2, 3, 254, 255},
                       {0, 255},
                       100,
                       0,
                       3,
                       [] {
                           // 256 values over 100 bins need 2.56 a bin, rounded up to 3, which
                           // leaves 86 bins: 0, 1 and 2 share the first, 254 is in bin 84 (252 to
                           // 254) and 255 is alone in bin 85.
                           std::vector<std::int64_t> v(86, 0);
                           v[0] = 3;
                           v[1] = 1;
                           v[84] = 1;
                           v[85] = 1;
                           return v;
                       }(),
                       0,
                       0},
        THistogramCase{"Typ32_the_high_end_in_the_last_bin",
                       32,
                       {0, 0.5, 1, 1.5, 3.99, 4, 4.01, -0.01, kNaN, kInf},
                       {0, 4},
                       4,
                       0,
                       1,
                       {2, 2, 0, 2},
                       1,
                       1},
        // Float images of whole numbers are binned as the integer types: no comb of bins that
        // hold one value more than their neighbours.
        THistogramCase{"Typ34_one_value", 34, {2, 2, 3}, {2, 2}, 10, 2, 1, {2}, 0, 1},
        THistogramCase{
            "Typ34_one_fractional_value", 34, {2.5, 2.5, 3, 1.9}, {2.5, 2.5}, 10, 2, 1, {3}, 1, 0},
        THistogramCase{"Typ32_whole_numbers_two_a_bin_not_a_comb",
                       32,
                       [] {
                           // 300 whole numbers over 200 bins would alternate between one and two a
                           // bin at width 1.5; width 2 gives 150 equal bins.
                           std::vector<double> v(300);
                           std::iota(v.begin(), v.end(), -100.0);  // -100..199
                           return v;
                       }(),
                       {-100, 199},
                       200,
                       -100,
                       2,
                       std::vector<std::int64_t>(150, 2),
                       0,
                       0},
        // Ranges far beyond any value: no integer conversion that overflows, no infinite bin.
        THistogramCase{"Typ9_range_of_plus_minus_1e19",
                       9,
                       {-32768, 0, 32767},
                       {-1e19, 1e19},
                       2,
                       -1e19,
                       1e19,
                       {1, 2},
                       0,
                       0},
        THistogramCase{"Typ32_whole_numbers_in_a_range_of_plus_minus_1e308",
                       32,
                       {-1, 0, 1},
                       {-1e308, 1e308},
                       4,
                       -0x1p1022,
                       0x1p1021,
                       {0, 0, 3, 0},
                       0,
                       0},
        THistogramCase{"Typ32_infinite_and_not_a_number_range",
                       32,
                       {-1.5, 0.5, 7.25},
                       {kNaN, kInf},
                       2,
                       0,
                       0x1p1021,
                       {2, 0},
                       1,
                       0}),
    [](const auto& row) { return row.param.name; });

TEST(HistogramRange, HalfTheCutsDistanceBeyondThemWithinTheValues) {
    struct TCase {
        const char* name;
        TCuts cuts;
        TCuts expected;
    };
    std::vector<double> ramp(101);
    std::iota(ramp.begin(), ramp.end(), 0.0);  // 0..100
    const auto image = ImageOf(9, 101, 1, ramp);
    const TOrderedValues values(image, image.Whole());
    const TCase cases[] = {
        {"inside", {40, 60}, {30, 70}},
        {"near the ends", {10, 95}, {0, 100}},
        {"beyond the values", {-20, 150}, {-20, 150}},
        {"reversed", {60, 40}, {30, 70}},
        // Equal cuts, and cuts beside the values: the values are shown, not one bar or none.
        {"equal cuts inside", {50, 50}, {0, 100}},
        {"equal cuts above", {200, 200}, {0, 200}},
        {"cuts below all values", {-50, -40}, {-50, 100}},
        // Any cuts: a finite range whose width is finite too.
        {"far beyond", {-1e308, 1e308}, {-0x1p1022, 0x1p1022}},
        {"infinite", {-kInf, kInf}, {-0x1p1022, 0x1p1022}},
        {"not a number", {kNaN, 10}, {0, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For cuts 10 and 95 half of 85 is 42.5, which gives -32.5 to 137.5, and the values limit
        // it to 0 to 100. The cuts themselves stay inside the range, so -20 and 150 are kept
        // although the values end at 0 and 100. With NaN and 10 the NaN counts as 0, and 0 to 10
        // widens to 15 at the top.
        const TCuts r = korimo::inspect::HistogramRange(values, c.cuts);
        EXPECT_EQ(r.low, c.expected.low);
        EXPECT_EQ(r.high, c.expected.high);
    }
}

// An image whose cuts lie beside all its values (the preview's range of an image of negative values
// only is 0 and 0, where its samples stand) shows all its values in its histogram, and equal cuts
// inside the values show them in many bins.
TEST(HistogramRange, ShowsEveryValueAtCutsBesideThemAndAtEqualCuts) {
    std::vector<double> negative;
    for (int v = -500; v <= -10; v += 7) negative.push_back(v);
    const auto image = ImageOf(9, static_cast<int>(negative.size()), 1, negative);
    const TOrderedValues values(image, image.Whole());
    const TCuts preview = korimo::inspect::PreviewCuts(image.Header(), {0, 0});
    ASSERT_EQ(preview.low, 0);
    ASSERT_EQ(preview.high, 0);
    for (const TCuts cuts : {preview, TCuts{-300, -300}, TCuts{10, 20}}) {
        const THistogram h =
            ComputeHistogram(values, korimo::inspect::HistogramRange(values, cuts), 64);
        EXPECT_EQ(std::accumulate(h.counts.begin(), h.counts.end(), std::int64_t{0}),
                  values.Count())
            << cuts.low << " " << cuts.high;
        // Cuts of -300 show -500 to -10, 491 whole numbers, in bins of 8; the 71 values, 7 apart,
        // then reach all 62 bins, well over the limit of 32.
        EXPECT_GT(std::count_if(h.counts.begin(), h.counts.end(), [](auto n) { return n > 0; }), 32)
            << cuts.low << " " << cuts.high;
        EXPECT_LT(h.low, h.High());
    }
}

}  // namespace
