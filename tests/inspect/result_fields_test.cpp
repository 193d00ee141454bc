// The tables of the statistics' and the star's fields: each name is its member's, with that
// member's value, in the order of the members, and each label is a text of its own.
#include "inspect/result_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using korimo::inspect::TFieldValue;

// Compares by position, so a field out of order fails even if its own name and value belong
// together.
template <class TResult>
void ExpectFields(std::span<const korimo::inspect::TResultField<TResult>> fields,
                  const TResult& result,
                  const std::vector<std::pair<std::string, TFieldValue>>& expected) {
    // The sizes come first because the loop indexes both lists; a failed ASSERT leaves only this
    // function, not the calling test.
    ASSERT_EQ(fields.size(), expected.size());
    std::set<std::string> labels;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].Name, expected[i].first);
        EXPECT_EQ(fields[i].Value(result), expected[i].second) << expected[i].first;
        // insert returns false in second for a label already seen, so a repeated label fails where
        // it occurs again.
        EXPECT_TRUE(labels.insert(fields[i].Label).second) << fields[i].Label;
    }
}

TEST(ResultFields, StatisticsNameEachMemberWithItsValue) {
    korimo::inspect::TStatistics st;
    // No two members share a value, so a field that read its neighbour would be caught: mean taken
    // from median would give 4.5 instead of 3.5.
    st.count = 11;
    st.nonfinite = 12;
    st.min = 1.5;
    st.max = 2.5;
    st.mean = 3.5;
    st.median = 4.5;
    st.stddev = 5.5;
    st.mad_std = 6.5;
    st.zscale = {7.5, 8.5};
    ExpectFields(korimo::inspect::StatisticsFields(), st,
                 {{"count", std::int64_t{11}},
                  {"nonfinite", std::int64_t{12}},
                  {"min", 1.5},
                  {"max", 2.5},
                  {"mean", 3.5},
                  {"median", 4.5},
                  {"stddev", 5.5},
                  {"mad_std", 6.5},
                  {"zscale", std::array<double, 2>{7.5, 8.5}}});
}

TEST(ResultFields, StarNameEachMemberWithItsValue) {
    korimo::inspect::TStarResult star;
    // The values differ here too, so swapped members such as fwhm_x and fwhm_y show up as 7
    // against 6. The expected list writes 1.0 and not 1 to hold doubles.
    star.x = 1;
    star.y = 2;
    star.peak = 3;
    star.background = 4;
    star.fwhm = 5;
    star.fwhm_x = 6;
    star.fwhm_y = 7;
    star.flux = 8;
    star.snr = 9;
    ExpectFields(korimo::inspect::StarFields(), star,
                 {{"x", 1.0},
                  {"y", 2.0},
                  {"peak", 3.0},
                  {"background", 4.0},
                  {"fwhm", 5.0},
                  {"fwhm_x", 6.0},
                  {"fwhm_y", 7.0},
                  {"flux", 8.0},
                  {"snr", 9.0}});
}

}  // namespace
