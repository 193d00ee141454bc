/*
 * Checks the constant grey palette in two ways: selected entries against values written out by
 * hand, then all 256 against the rule computed from the index. The written values keep a mistake
 * in the computed rule from going unnoticed. A last check covers the shared lookup table, which
 * must still be untouched when it runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "korimodef/korimodef.h"

namespace {

using korimo::GreyPalette;

using TRgb = std::array<std::uint8_t, 3>;

TEST(GreyPalette, ListedEntries) {
    struct TEntryCase {
        int index;
        TRgb rgb;
    };
    const TEntryCase cases[] = {
        {0, {0, 0, 0}},      {1, {0, 1, 0}},      {2, {0, 0, 1}},      {3, {1, 0, 0}},
        {4, {1, 1, 1}},      {5, {1, 2, 1}},      {6, {1, 1, 2}},      {7, {2, 1, 1}},
        {100, {25, 25, 25}}, {101, {25, 26, 25}}, {246, {61, 61, 62}}, {247, {62, 61, 61}},
        {248, {62, 62, 62}}, {249, {62, 63, 62}}, {250, {62, 62, 63}}, {251, {63, 62, 62}},
        {252, {63, 63, 63}}, {253, {63, 63, 63}}, {254, {63, 63, 63}}, {255, {63, 63, 63}},
    };
    for (const TEntryCase& c : cases) {
        EXPECT_EQ(GreyPalette[static_cast<std::size_t>(c.index)], c.rgb) << "entry " << c.index;
    }
}

TEST(GreyPalette, EveryEntryIsAGreyWithAtMostOneComponentOneHigher) {
    // Entry i: the grey i div 4 in all three components, green, blue or red one higher for
    // i mod 4 = 1, 2, 3, never above 63.
    for (int i = 0; i < 256; ++i) {
        const TRgb& rgb = GreyPalette[static_cast<std::size_t>(i)];
        const int grey = i / 4;
        // The limit matters for entries 253 to 255: their grey is 63, so the lifted component
        // stays 63 instead of becoming 64. Entry 250 has grey 62 and remainder 2, which gives 62,
        // 62, 63.
        const int lifted = std::min(grey + 1, 63);
        const TRgb expected[4] = {
            {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
             static_cast<std::uint8_t>(grey)},
            {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(lifted),
             static_cast<std::uint8_t>(grey)},
            {static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
             static_cast<std::uint8_t>(lifted)},
            {static_cast<std::uint8_t>(lifted), static_cast<std::uint8_t>(grey),
             static_cast<std::uint8_t>(grey)},
        };
        EXPECT_EQ(rgb, expected[i % 4]) << "entry " << i;
    }
}

// The table has one entry for each index 0..32766, so 32767 itself is no valid index.
TEST(SharedGlobals, GreyTableIsAllZeroAtStart) {
    // Nothing in this program fills the table.
    EXPECT_EQ(korimo::GreyTable.size(), 32767u);
    EXPECT_TRUE(std::all_of(korimo::GreyTable.begin(), korimo::GreyTable.end(),
                            [](std::int16_t entry) { return entry == 0; }));
}

}  // namespace
