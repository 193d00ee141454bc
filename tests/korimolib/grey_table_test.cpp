#include "korimolib/grey_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "rtl/errors.h"

namespace {

using korimo::BuildGreyTable;
using korimo::TGreyTable;

constexpr int kLast = 32766;

// A table whose entries are all a value that no ramp produces, so that an entry left
// unwritten shows.
TGreyTable Stale() {
    TGreyTable table;
    table.fill(0x5A5A);
    return table;
}

struct TGreyCase {
    std::string name;
    std::int16_t low;
    std::int16_t high;
    std::int16_t bottom;
    std::int16_t top;
    // Entries of the ramp where the rounded slope makes the quotient fall just short of the
    // whole number that exact arithmetic gives, with their values.
    std::vector<std::pair<int, int>> shortfalls;
};

// The table of exact arithmetic: Bottom before the ramp, Top behind it, and on the ramp
// Bottom + (distance from Low) * (Top - Bottom) / |High - Low| cut toward zero.
std::vector<int> ExactTable(const TGreyCase& c) {
    const int d = std::abs(c.high - c.low);
    const int g = c.top - c.bottom;
    std::vector<int> table(kLast + 1);
    for (int i = 0; i <= kLast; ++i) {
        if (c.low < c.high) {
            table[i] = i < c.low ? c.bottom : i > c.high ? c.top : c.bottom + (i - c.low) * g / d;
        } else if (c.low > c.high) {
            table[i] = i > c.low ? c.bottom : i < c.high ? c.top : c.bottom + (c.low - i) * g / d;
        } else {
            table[i] = i >= c.low ? c.bottom : c.top;
        }
    }
    return table;
}

std::vector<TGreyCase> GreyCases() {
    return {
        {"0..255: slope exactly 1", 0, 255, 0, 255, {}},
        {"37..292", 37, 292, 0, 255, {}},
        {"1000..3000", 1000, 3000, 0, 255, {}},
        {"100..101: High itself gets Top - 1", 100, 101, 0, 255, {{101, 254}}},
        {"0..9", 0, 9, 0, 255, {{3, 84}, {6, 169}, {9, 254}}},
        {"0..17",
         0,
         17,
         0,
         255,
         {{1, 14},
          {2, 29},
          {3, 44},
          {4, 59},
          {5, 74},
          {6, 89},
          {7, 104},
          {8, 119},
          {10, 149},
          {11, 164},
          {12, 179},
          {13, 194},
          {14, 209},
          {15, 224},
          {16, 239},
          {17, 254}}},
        {"5..8", 5, 8, 0, 255, {}},
        {"500..500: an image of one value", 500, 500, 0, 255, {}},
        {"32766..0: the cuts of an empty image", 32766, 0, 0, 255, {}},
        {"9..0: falling ramp", 9, 0, 0, 255, {{0, 254}, {3, 169}, {6, 84}}},
        {"0..32766: the whole sample range", 0, 32766, 0, 255, {}},
        {"100..200 onto 10..20", 100, 200, 10, 20, {}},
        // A negative slope: the quotients are negative and are cut toward zero.
        {"0..10 onto 255..0", 0, 10, 255, 0, {{10, 1}}},
    };
}

TEST(BuildGreyTable, WholeTablesOfTheListedCuts) {
    for (const TGreyCase& c : GreyCases()) {
        SCOPED_TRACE(c.name);
        std::vector<int> expected = ExactTable(c);
        // A shortfall is one step short of exact arithmetic, back toward Bottom.
        const int step = c.top > c.bottom ? 1 : -1;
        for (const auto& [index, entry] : c.shortfalls) {
            ASSERT_EQ(expected[index] - step, entry) << "shortfall at " << index;
            expected[index] = entry;
        }
        TGreyTable table = Stale();
        BuildGreyTable(table, c.low, c.high, c.bottom, c.top);
        int wrong = 0;
        for (int i = 0; i <= kLast && wrong < 10; ++i) {
            if (table[i] != expected[i]) {
                ++wrong;
                ADD_FAILURE() << "entry " << i << " is " << table[i] << ", expected "
                              << expected[i];
            }
        }
    }
}

TEST(BuildGreyTable, ListedEntries) {
    struct TEntryCase {
        const char* name;
        std::int16_t low;
        std::int16_t high;
        std::vector<std::pair<int, int>> entries;
    };
    const TEntryCase cases[] = {
        {"0..255", 0, 255, {{0, 0}, {1, 1}, {128, 128}, {255, 255}, {256, 255}, {kLast, 255}}},
        {"37..292",
         37,
         292,
         {{0, 0}, {36, 0}, {37, 0}, {38, 1}, {164, 127}, {291, 254}, {292, 255}, {293, 255}}},
        {"1000..3000", 1000, 3000, {{1001, 0}, {2000, 127}, {2999, 254}, {3000, 255}}},
        {"100..101", 100, 101, {{100, 0}, {101, 254}, {102, 255}}},
        {"5..8", 5, 8, {{4, 0}, {5, 0}, {6, 85}, {7, 170}, {8, 255}, {9, 255}}},
        {"500..500", 500, 500, {{0, 255}, {499, 255}, {500, 0}, {kLast, 0}}},
        {"32766..0", 32766, 0, {{0, 255}, {1, 254}, {16383, 127}, {32765, 0}, {kLast, 0}}},
    };
    for (const TEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGreyTable table = Stale();
        BuildGreyTable(table, c.low, c.high, 0, 255);
        for (const auto& [index, entry] : c.entries) {
            EXPECT_EQ(table[index], entry) << "entry " << index;
        }
    }
}

// The same ramp in double arithmetic without the 40-bit roundings.
std::vector<int> DoubleRamp(int low, int high) {
    const double slope = static_cast<double>(high - low) / 255.0;
    std::vector<int> ramp;
    for (int i = low; i <= high; ++i) {
        ramp.push_back(static_cast<int>(std::trunc(static_cast<double>(i - low) / slope)));
    }
    return ramp;
}

TEST(BuildGreyTable, FortyBitSlopeDiffersFromDoubleArithmetic) {
    struct TRampCase {
        const char* name;
        std::int16_t high;
        std::vector<int> ramp;  // entries 0..high
    };
    const TRampCase cases[] = {
        {"0..9", 9, {0, 28, 56, 84, 113, 141, 169, 198, 226, 254}},
        {"0..17",
         17,
         {0, 14, 29, 44, 59, 74, 89, 104, 119, 135, 149, 164, 179, 194, 209, 224, 239, 254}},
    };
    for (const TRampCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGreyTable table = Stale();
        BuildGreyTable(table, 0, c.high, 0, 255);
        const std::vector<int> built(table.begin(), table.begin() + c.high + 1);
        EXPECT_EQ(built, c.ramp);
        // Double arithmetic reaches 255 at High and differs in several more places.
        const std::vector<int> inDoubles = DoubleRamp(0, c.high);
        EXPECT_EQ(inDoubles.back(), 255);
        EXPECT_NE(inDoubles, c.ramp);
    }
}

TEST(BuildGreyTable, EqualTopAndBottomRaise) {
    TGreyTable table = Stale();
    EXPECT_THROW(BuildGreyTable(table, 10, 20, 7, 7), korimo::rtl::ERtlError);
    EXPECT_THROW(BuildGreyTable(table, 10, 10, 0, 0), korimo::rtl::ERtlError);
}

}  // namespace
