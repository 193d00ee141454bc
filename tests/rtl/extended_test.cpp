/*
 * Checks the helpers for long double values: cutting to a 32-bit whole number, keeping the low 16
 * bits, rounding to 40 significant bits and telling signalling from quiet NaNs. Fixed tables pin
 * down limits, ties and signs, and a generated sequence compares Round40 with a slower rounding
 * written out in the test. The values near the limits need a long double with a 64-bit
 * significand, as in the x87 format.
 */
#include "rtl/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "rtl/errors.h"

namespace {

struct TTruncCase {
    const char* name;
    long double x;
    std::int32_t expected;
};

// The range applies to the cut result, not to the argument: 2147483647.999 lies above the largest
// 32-bit integer but still cuts to it. The lowest integer is written as -2147483647 - 1 because
// 2147483648 by itself does not fit an int.
TEST(Trunc, CutsTowardZero) {
    const TTruncCase cases[] = {
        {"positive fraction", 2.9L, 2},
        {"negative fraction", -2.9L, -2},
        {"just below 2^31", 2147483647.999L, 2147483647},
        {"just above -2^31 - 1", -2147483648.999L, -2147483647 - 1},
        {"negative zero", -0.0L, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(korimo::rtl::Trunc(c.x), c.expected) << c.name;
}

TEST(Trunc, RaisesTheFloatingPointErrorOutsideTheRange) {
    const long double inf = std::numeric_limits<long double>::infinity();
    // The first two are the nearest whole numbers outside the 32-bit range on either side.
    const long double bad[] = {2147483648.0L, -2147483649.0L, inf, -inf,
                               std::numeric_limits<long double>::quiet_NaN()};
    for (long double x : bad) {
        try {
            korimo::rtl::Trunc(x);
            ADD_FAILURE() << "no error for " << static_cast<double>(x);
        } catch (const korimo::rtl::EInvalidOp& e) {
            EXPECT_EQ(e.Message(),
                      "Fehler bei Flie\xDF"
                      "kommaoperation");
        }
    }
}

// 65636 is 65536 + 100, so 100 remains. 40000 read as a signed 16-bit number is 40000 - 65536 =
// -25536.
TEST(Low16, KeepsTheLowBits) {
    EXPECT_EQ(korimo::rtl::Low16(65636), 100);
    EXPECT_EQ(static_cast<std::int16_t>(korimo::rtl::Low16(40000)), -25536);
    EXPECT_EQ(korimo::rtl::Low16(-1), 0xFFFF);
}

TEST(Round40, RoundsHalfUpInMagnitudeAtBit40) {
    const long double one = 1.0L;
    const long double ulp40 = std::ldexp(1.0L, -39);  // the last kept bit of a value in [1, 2)
    // 9/255 lies in [2^-5, 2^-4), so its 40th bit is worth 2^-44. Scaled by 2^44 (17592186044416)
    // it is about 620900683920.56, which rounds up to 620900683921.
    struct TCase {
        const char* name;
        long double x, expected;
    } cases[] = {
        {"exact stays", one + ulp40, one + ulp40},
        {"below half drops", one + ulp40 * 0.499L, one},
        {"half rounds up", one + ulp40 * 0.5L, one + ulp40},
        {"negative half rounds up in magnitude", -(one + ulp40 * 0.5L), -(one + ulp40)},
        {"carry into the next power", 2.0L - ulp40 * 0.5L, 2.0L},
        {"zero stays", 0.0L, 0.0L},
        {"9/255", 9.0L / 255.0L, 620900683921.0L / 17592186044416.0L},
    };
    for (const auto& c : cases) EXPECT_EQ(korimo::rtl::Round40(c.x), c.expected) << c.name;
}

// A NaN has all exponent bits set and a non-zero significand; it is quiet when the top significand
// bit, 0x00400000, is set. 0xFFA00000 has only the bit below it, so it signals, and its sign does
// not matter.
TEST(IsSignallingNaN, TellsTheQuietBit) {
    EXPECT_TRUE(korimo::rtl::IsSignallingNaN(std::bit_cast<float>(0x7F800001u)));
    EXPECT_TRUE(korimo::rtl::IsSignallingNaN(std::bit_cast<float>(0xFFA00000u)));
    EXPECT_FALSE(korimo::rtl::IsSignallingNaN(std::bit_cast<float>(0x7FC00000u)));
    EXPECT_FALSE(korimo::rtl::IsSignallingNaN(std::bit_cast<float>(0x7F800000u)));  // infinity
    EXPECT_FALSE(korimo::rtl::IsSignallingNaN(1.0f));
}

}  // namespace

namespace {

// The rounding by bits against the plain scaled rounding, on values of every magnitude.
TEST(Round40, AgreesWithScaledRoundingOverManyValues) {
    // The fixed start value gives the same sequence in each run; the unsigned multiplication wraps
    // modulo 2^64.
    std::uint64_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // state >> 1 is below 2^63, so the scaled part is below 0.5 and the fraction lies in [0.5,
        // 1), the range that frexp returns.
        const long double fraction = 0.5L + static_cast<long double>(state >> 1) * 0x1p-64L;
        const int exponent = static_cast<int>(state % 200) - 100;
        const long double x = std::ldexp(fraction, exponent) * ((state & 1) ? -1 : 1);
        int e = 0;
        const long double f = std::frexp(std::fabs(x), &e);
        // Scaling a fraction in [0.5, 1) by 2^40 leaves the 40 kept bits before the point, so
        // floor(v + 0.5) rounds half up there. The sign is put back last, which makes ties go away
        // from zero for negative values.
        const long double expected =
            std::copysign(std::ldexp(std::floor(std::ldexp(f, 40) + 0.5L), e - 40), x);
        ASSERT_EQ(korimo::rtl::Round40(x), expected) << static_cast<double>(x);
    }
    // 12345 needs only 14 bits, so this denormal has nothing to round. The largest value has all
    // bits set; its rounding carries beyond the exponent range and gives infinity.
    const long double denormal = std::numeric_limits<long double>::denorm_min() * 12345;
    EXPECT_EQ(korimo::rtl::Round40(denormal), denormal);
    EXPECT_EQ(korimo::rtl::Round40(std::numeric_limits<long double>::max()),
              std::numeric_limits<long double>::infinity());
}

}  // namespace
