/*
 * Pins down how the low and high cut of the display range follow from the histogram of the
 * samples. One table of sample sets serves both routines: FindDisplayRange gets the samples as
 * listed, FindDisplayRangeWithoutGaps gets them mixed with gap markers and must find the same
 * cuts. Further tests cover sizes without samples, streams that end early, values outside the
 * sample range and a very large image. The final stream position is often checked too, since it
 * shows how much was read.
 */
#include "korimolib/display_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "korimolib/oes_reader.h"
#include "rtl/errors.h"

namespace {

using korimo::FindDisplayRange;

// A sample stream holding values, two bytes each, little-endian.
korimo::rtl::TMemoryStream StreamOf(const std::vector<std::int16_t>& values) {
    korimo::rtl::TMemoryStream stream;
    for (const std::int16_t v : values) {
        // Splitting by hand fixes the byte order whatever the host uses. Negative values keep
        // their two's complement form: -2 becomes FE FF.
        const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(v & 0xFF),
                                       static_cast<std::uint8_t>((v >> 8) & 0xFF)};
        stream.Write(bytes, 2);
    }
    // The stream is handed over with its position at the end; the routines under test go back to
    // the start themselves.
    return stream;
}

// count samples of value, appended to values.
void Append(std::vector<std::int16_t>& values, int count, std::int16_t value) {
    values.insert(values.end(), static_cast<std::size_t>(count), value);
}

// Each value occurs once, so the running count up to and including v is v + 1. The expected cuts
// can be worked out from that.
std::vector<std::int16_t> Ascending(int count) {
    std::vector<std::int16_t> values;
    for (int v = 0; v < count; ++v) values.push_back(static_cast<std::int16_t>(v));
    return values;
}

// samples must hold exactly rows * columns values. low is the smallest value at which the running
// count times 100 exceeds the number of samples; high is the smallest at which it exceeds 99 times
// that number.
struct TRangeCase {
    std::string name;
    std::vector<std::int16_t> samples;
    std::int16_t rows;
    std::int16_t columns;
    std::int16_t low;
    std::int16_t high;
};

std::vector<TRangeCase> RangeCases() {
    std::vector<TRangeCase> cases;
    {
        std::vector<std::int16_t> s;
        Append(s, 12, 7);
        cases.push_back({"all samples equal", s, 3, 4, 7, 7});
    }
    // Of 100 samples, value 0 gives 1 * 100, which is not more than 100, and value 1 gives 200, so
    // low is 1. Value 98 gives 9900, which is not more than 9900, so high is 99.
    cases.push_back({"0..99 once each", Ascending(100), 10, 10, 1, 99});
    {
        // The order of the samples in the stream does not matter.
        std::vector<std::int16_t> s = Ascending(1000);
        // The fixed seed keeps the order the same from run to run, so a failure can be repeated.
        std::shuffle(s.begin(), s.end(), std::mt19937(4711));
        cases.push_back({"0..999 once each, shuffled", s, 25, 40, 10, 990});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 99, 10);
        Append(s, 1, 20);
        cases.push_back({"99 of 10 and one of 20", s, 4, 25, 10, 20});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 1, 5);
        Append(s, 99, 10);
        cases.push_back({"a single dark sample is passed over", s, 20, 5, 10, 10});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 2, 0);
        Append(s, 198, 50);
        // 2 * 100 = 200 is not more than the 200 samples, so low moves on to 50. The third dark
        // sample of the next case makes it 300 and holds low at 0.
        cases.push_back({"exactly 1 % is not more than 1 %", s, 10, 20, 50, 50});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 3, 0);
        Append(s, 197, 50);
        cases.push_back({"just over 1 % fixes the low cut", s, 10, 20, 0, 50});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 991, 10);
        Append(s, 9, 20);
        // 991 * 100 = 99100 exceeds 99 * 1000 = 99000, so high already stops at 10 and the nine
        // samples of 20 lie above it. With 990 samples both sides are equal and high moves on to
        // 20.
        cases.push_back({"just over 99 % fixes both cuts at one bin", s, 40, 25, 10, 10});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 990, 10);
        Append(s, 10, 20);
        cases.push_back({"exactly 99 % is not more than 99 %", s, 40, 25, 10, 20});
    }
    {
        std::vector<std::int16_t> s;
        Append(s, 50, 32766);
        Append(s, 50, 0);
        cases.push_back({"both ends of the sample range", s, 10, 10, 0, 32766});
    }
    cases.push_back({"a single sample", {32766}, 1, 1, 32766, 32766});
    return cases;
}

TEST(FindDisplayRange, CutsOfTheListedHistograms) {
    for (const TRangeCase& c : RangeCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(static_cast<std::size_t>(c.rows * c.columns), c.samples.size());
        // Rows and Columns may be swapped without changing the cuts.
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(swapped ? "rows and columns swapped" : "as given");
            korimo::rtl::TMemoryStream stream = StreamOf(c.samples);
            stream.SetPosition(6);  // the routine reads from the start whatever the position
            // No expected cut is negative, so a cut left unwritten shows.
            std::int16_t low = -1;
            std::int16_t high = -1;
            FindDisplayRange(stream, swapped ? c.columns : c.rows, swapped ? c.rows : c.columns,
                             low, high);
            EXPECT_EQ(low, c.low);
            EXPECT_EQ(high, c.high);
            EXPECT_EQ(stream.Position(), 2 * static_cast<std::int64_t>(c.samples.size()));
        }
    }
}

TEST(FindDisplayRange, ReadsOnlyRowsTimesColumnsSamples) {
    // The first 100 samples are 0..99; the 100 after them are 30000 and must not count.
    std::vector<std::int16_t> s = Ascending(100);
    // If these were counted, low would become 2 (3 * 100 > 200) and high 30000.
    Append(s, 100, 30000);
    korimo::rtl::TMemoryStream stream = StreamOf(s);
    std::int16_t low = 0;
    std::int16_t high = 0;
    FindDisplayRange(stream, 10, 10, low, high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 99);
    EXPECT_EQ(stream.Position(), 200);
}

// No running count ever passes a limit, so the cuts come out as 32766 and 0. Low above high is how
// a caller can tell that there were no samples; the grey table tests use the same pair as the cuts
// of an empty image.
TEST(FindDisplayRange, WithoutSamplesTheLowCutLiesAboveTheHighCut) {
    struct TEmptyCase {
        const char* name;
        std::int16_t rows;
        std::int16_t columns;
    };
    const TEmptyCase cases[] = {
        {"no rows", 0, 5},
        {"no columns", 5, 0},
        {"negative rows", -3, 4},
        {"negative columns", 4, -3},
        // The product of two negative sizes is positive, yet nothing is read.
        {"both negative", -2, -2},
        {"both zero", 0, 0},
    };
    for (const TEmptyCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> s;
        Append(s, 4, 7);
        korimo::rtl::TMemoryStream stream = StreamOf(s);
        // Starting away from 0 shows that the stream is rewound even when nothing is to be read.
        stream.SetPosition(4);
        std::int16_t low = 100;
        std::int16_t high = 100;
        FindDisplayRange(stream, c.rows, c.columns, low, high);
        EXPECT_EQ(low, 32766);
        EXPECT_EQ(high, 0);
        EXPECT_EQ(stream.Position(), 0);
    }
}

// The cuts may be written only after all samples have been read: even with 11 of 12 samples
// present, the caller's values must survive the error.
TEST(FindDisplayRange, ShortStreamRaisesAndLeavesTheCuts) {
    struct TShortCase {
        const char* name;
        std::size_t bytes;  // of the 24 that 3 x 4 samples need
    };
    const TShortCase cases[] = {
        {"empty stream", 0},
        {"one sample missing", 22},
        {"half a sample missing", 23},
    };
    for (const TShortCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int16_t> s;
        Append(s, 12, 9);
        korimo::rtl::TMemoryStream full = StreamOf(s);
        korimo::rtl::TMemoryStream stream;
        stream.Write(full.Data(), c.bytes);
        std::int16_t low = 1234;
        std::int16_t high = 4321;
        EXPECT_THROW(FindDisplayRange(stream, 3, 4, low, high), korimo::rtl::EStreamReadError);
        EXPECT_EQ(low, 1234);
        EXPECT_EQ(high, 4321);
    }
}

TEST(FindDisplayRangeWithoutGaps, TheGapsAreLeftOutAndTheOthersCutAsAlways) {
    constexpr std::int16_t gap = korimo::kNoSample;
    for (const TRangeCase& c : RangeCases()) {
        SCOPED_TRACE(c.name);
        // Gaps before, between and after the samples, as many as there are samples: counted,
        // they would move both cuts.
        std::vector<std::int16_t> withGaps = {gap};
        for (const std::int16_t v : c.samples) {
            withGaps.push_back(v);
            withGaps.push_back(gap);
        }
        // Leaves one gap for each sample: 12 samples become 24 values, the first a gap and the
        // last a sample. The length is passed as a 16-bit column count; the longest case, 1000
        // samples, gives 2000.
        withGaps.pop_back();
        korimo::rtl::TMemoryStream stream = StreamOf(withGaps);
        std::int16_t low = -1;
        std::int16_t high = -1;
        korimo::FindDisplayRangeWithoutGaps(stream, 1, static_cast<std::int16_t>(withGaps.size()),
                                            low, high);
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
        EXPECT_EQ(stream.Position(), 2 * static_cast<std::int64_t>(withGaps.size()));
    }
}

// A stream of gaps alone counts as empty and gives the same 32766 and 0. Only the gap marker is
// skipped: -2 and 32767, one on each side of the range, must raise instead of being passed over.
TEST(FindDisplayRangeWithoutGaps, OnlyGapsAreNoSamplesAndOtherValuesOutsideTheRangeRaise) {
    korimo::rtl::TMemoryStream gaps = StreamOf({korimo::kNoSample, korimo::kNoSample});
    std::int16_t low = 100;
    std::int16_t high = 100;
    korimo::FindDisplayRangeWithoutGaps(gaps, 1, 2, low, high);
    EXPECT_EQ(low, 32766);
    EXPECT_EQ(high, 0);
    for (const std::int16_t outside : {std::int16_t{-2}, std::int16_t{32767}}) {
        SCOPED_TRACE(outside);
        korimo::rtl::TMemoryStream stream = StreamOf({5, outside, korimo::kNoSample});
        EXPECT_THROW(korimo::FindDisplayRangeWithoutGaps(stream, 1, 3, low, high),
                     korimo::rtl::EStreamReadError);
    }
}

TEST(FindDisplayRange, PercentTestsHoldForLargeImages) {
    // 5000 x 5000 samples: 99 % of them (24,750,000) times 100 does not fit 32 bits, so the
    // high test needs the wide product. 250,001 samples of 0 are just over 1 %.
    const std::int16_t side = 5000;
    const std::int64_t n = std::int64_t{side} * side;
    korimo::rtl::TMemoryStream stream;
    // Sizing the stream once avoids 25 million small writes. The first 250,001 samples are never
    // written, so the expected low cut of 0 relies on SetSize leaving them zero.
    stream.SetSize(2 * n);
    std::uint8_t* bytes = stream.Data();
    const std::int16_t bright = 1000;
    for (std::int64_t i = 250001; i < n; ++i) std::memcpy(bytes + 2 * i, &bright, 2);
    std::int16_t low = -1;
    std::int16_t high = -1;
    FindDisplayRange(stream, side, side, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 1000);
}

}  // namespace
