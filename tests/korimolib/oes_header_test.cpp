#include "korimolib/oes_header.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "rtl/errors.h"

namespace {

using korimo::IsOESHeader;
using korimo::SplitDate;
using korimo::SplitHMS;
using korimo::THeldAs;
using korimo::TOESHeader;

using TBytes = std::array<std::uint8_t, 512>;

void PutInt32(TBytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// 512 bytes with the given values at 248 and 252 and fill everywhere else.
TBytes HeaderBytes(std::uint32_t at248, std::uint32_t at252, std::uint8_t fill) {
    TBytes bytes;
    bytes.fill(fill);
    PutInt32(bytes, 248, at248);
    PutInt32(bytes, 252, at252);
    return bytes;
}

// Both forms of the test must agree on the same 512 bytes.
bool Recognised(const TBytes& bytes) {
    TOESHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const bool fromBytes = IsOESHeader(bytes.data());
    EXPECT_EQ(IsOESHeader(header), fromBytes);
    return fromBytes;
}

TEST(OESRecognition, NeedsBothMagicNumbersWhateverTheOtherBytesHold) {
    struct TCase {
        const char* name;
        std::uint32_t at248, at252;
        std::uint8_t fill;
        bool expected;
    } cases[] = {
        {"magic numbers, rest zero", 0x012AEE94, 0x012F3462, 0x00, true},
        {"magic numbers, rest 0xFF", 0x012AEE94, 0x012F3462, 0xFF, true},
        {"magic numbers, rest 0xA5", 0x012AEE94, 0x012F3462, 0xA5, true},
        {"the two numbers swapped", 0x012F3462, 0x012AEE94, 0x00, false},
        {"first number only", 0x012AEE94, 0x00000000, 0x00, false},
        {"second number only", 0x00000000, 0x012F3462, 0x00, false},
        {"both big-endian", 0x94EE2A01, 0x62342F01, 0x00, false},
        {"all zero", 0, 0, 0x00, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Recognised(HeaderBytes(c.at248, c.at252, c.fill)), c.expected) << c.name;
    }
}

TEST(OESRecognition, FailsWhenAnyOneByteOfTheMagicNumbersChanges) {
    const std::uint8_t flips[] = {0x01, 0x80, 0xFF};
    for (std::size_t offset = 248; offset < 256; ++offset) {
        for (std::uint8_t flip : flips) {
            TBytes bytes = HeaderBytes(0x012AEE94, 0x012F3462, 0x00);
            bytes[offset] = static_cast<std::uint8_t>(bytes[offset] ^ flip);
            EXPECT_FALSE(Recognised(bytes)) << "byte " << offset << " xor " << int{flip};
        }
    }
}

TEST(OESRecognition, IgnoresTheReservedBytesAndTheRemarks) {
    TBytes bytes = HeaderBytes(0x012AEE94, 0x012F3462, 0x00);
    for (std::size_t i = 0; i < 248; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    for (std::size_t i = 256; i < 512; ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 5);
    EXPECT_TRUE(Recognised(bytes));
}

struct TDateCase {
    const char* name;
    float v;
    THeldAs heldAs;
    int year, month, day;  // read as heldAs tells
};

TEST(SplitDate, GivesBackThePackedParts) {
    const TDateCase cases[] = {
        {"2000-02-09", 1024073.0f, THeldAs::Signed, 2000, 2, 9},
        {"a fraction of a day is cut off", 1024073.5f, THeldAs::Signed, 2000, 2, 9},
        {"read unsigned", 1024073.0f, THeldAs::Unsigned, 2000, 2, 9},
        {"largest month and day", 1999 * 512 + 15 * 32 + 31, THeldAs::Signed, 1999, 15, 31},
        {"zero", 0.0f, THeldAs::Signed, 0, 0, 0},
        {"negative zero", -0.0f, THeldAs::Unsigned, 0, 0, 0},
        // 40000 * 512 + 3 * 32 + 4: the year does not fit 15 bits; its low 16 bits read as a
        // signed number are -25536, and the month and day come out the same either way.
        {"year above 32767, unsigned", 20480100.0f, THeldAs::Unsigned, 40000, 3, 4},
        {"year above 32767, signed", 20480100.0f, THeldAs::Signed, -25536, 3, 4},
        // -600 / 512 cuts to -1; (-600 + 512) / 32 = -2.75 cuts to -2; -600 + 18 * 32 = -24.
        {"negative value, signed", -600.0f, THeldAs::Signed, -1, -2, -24},
        {"negative value, unsigned", -600.0f, THeldAs::Unsigned, 65535, 65534, 65512},
    };
    for (const auto& c : cases) {
        const bool asSigned = c.heldAs == THeldAs::Signed;
        const auto parts = SplitDate(c.v, c.heldAs);
        EXPECT_EQ(parts.Year.As(asSigned), c.year) << c.name;
        EXPECT_EQ(parts.Month.As(asSigned), c.month) << c.name;
        EXPECT_EQ(parts.Day.As(asSigned), c.day) << c.name;
    }
}

struct THMSCase {
    const char* name;
    float v;
    THeldAs heldAs;
    int first, second;  // read as heldAs tells
    long double third;
};

TEST(SplitHMS, SplitsIntoSexagesimalParts) {
    const THMSCase cases[] = {
        {"12:34:56.5", 45296.5f, THeldAs::Signed, 12, 34, 56.5L},
        {"one hour exactly", 3600.0f, THeldAs::Signed, 1, 0, 0.0L},
        {"one minute exactly", 60.0f, THeldAs::Signed, 0, 1, 0.0L},
        {"seconds only", 59.0f, THeldAs::Signed, 0, 0, 59.0L},
        {"zero", 0.0f, THeldAs::Signed, 0, 0, 0.0L},
        {"a full day", 86400.0f, THeldAs::Signed, 24, 0, 0.0L},
        // The float just below 3600 is 3600 - 2^-12.
        {"just below one hour", std::nextafter(3600.0f, 0.0f), THeldAs::Signed, 0, 59,
         60.0L - 0.000244140625L},
        {"negative: parts cut toward zero", -90.0f, THeldAs::Signed, 0, -1, -30.0L},
        {"negative declination", -45296.5f, THeldAs::Signed, -12, -34, -56.5L},
        // The second part -1 held as 16 bits and read unsigned is 65535, and the third part is
        // computed with that: -90 - 65535 * 60.
        {"negative read unsigned", -90.0f, THeldAs::Unsigned, 0, 65535, -3932190.0L},
        // 40000 hours: read unsigned the parts are exact; read signed the first part is -25536
        // and the third takes up the difference: 144000000 + 25536 * 3600.
        {"first part above 32767, unsigned", 144000000.0f, THeldAs::Unsigned, 40000, 0, 0.0L},
        {"first part above 32767, signed", 144000000.0f, THeldAs::Signed, -25536, 0, 235929600.0L},
    };
    for (const auto& c : cases) {
        const bool asSigned = c.heldAs == THeldAs::Signed;
        const auto parts = SplitHMS(c.v, c.heldAs);
        EXPECT_EQ(parts.First.As(asSigned), c.first) << c.name;
        EXPECT_EQ(parts.Second.As(asSigned), c.second) << c.name;
        EXPECT_EQ(parts.Third, c.third) << c.name;
    }
}

// The reciprocal of 3600 lies just below 1/3600, so a plain product could fall short of a
// whole number; exact multiples must still give exact parts.
TEST(SplitHMS, NeverSplitsAnExactMultipleOneShort) {
    struct TCase {
        float v;
        int first, second;
    } cases[] = {
        {3600.0f * 2, 2, 0},          {3600.0f * 16, 16, 0},       {3600.0f * 1024, 1024, 0},
        {3600.0f * 16384, 16384, 0},  {3600.0f * 32767, 32767, 0}, {3600.0f * 9999, 9999, 0},
        {60.0f * 59, 0, 59},          {60.0f * 61, 1, 1},          {60.0f * 16383, 273, 3},
        {3600.0f * 7 + 60 * 8, 7, 8}, {-3600.0f * 1024, -1024, 0}, {-60.0f * 1024, -17, -4},
    };
    for (const auto& c : cases) {
        const auto parts = SplitHMS(c.v, THeldAs::Signed);
        EXPECT_EQ(parts.First.Signed(), c.first) << c.v;
        EXPECT_EQ(parts.Second.Signed(), c.second) << c.v;
        EXPECT_EQ(parts.Third, 0.0L) << c.v;
    }
}

TEST(SplitRules, AnAllZeroHeaderSplitsIntoZerosEverywhere) {
    const TOESHeader header{};
    for (THeldAs heldAs : {THeldAs::Signed, THeldAs::Unsigned}) {
        const auto date = SplitDate(header.YeMoDa, heldAs);
        EXPECT_EQ(date.Year.bits, 0);
        EXPECT_EQ(date.Month.bits, 0);
        EXPECT_EQ(date.Day.bits, 0);
        for (float v : {header.HoMiSe, header.StarTime, header.Rektas, header.Deklin,
                        header.Longitude, header.Latitude, header.Integration, header.Transfer}) {
            const auto hms = SplitHMS(v, heldAs);
            EXPECT_EQ(hms.First.bits, 0);
            EXPECT_EQ(hms.Second.bits, 0);
            EXPECT_EQ(hms.Third, 0.0L);
        }
    }
}

TEST(SplitRules, RaiseTheFloatingPointErrorWhenAPartDoesNotFit32Bits) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[] = {inf, -inf, nan, 3.0e38f, -3.0e38f};
    for (float v : bad) {
        EXPECT_THROW(SplitDate(v, THeldAs::Signed), korimo::rtl::EInvalidOp) << v;
        EXPECT_THROW(SplitHMS(v, THeldAs::Signed), korimo::rtl::EInvalidOp) << v;
    }
    // 2^31 * 512 and 2^31 * 3600: the first part is 2^31.
    EXPECT_THROW(SplitDate(1099511627776.0f, THeldAs::Unsigned), korimo::rtl::EInvalidOp);
    EXPECT_THROW(SplitHMS(7730941132800.0f, THeldAs::Unsigned), korimo::rtl::EInvalidOp);
    try {
        SplitHMS(nan, THeldAs::Signed);
        ADD_FAILURE() << "no error";
    } catch (const korimo::rtl::EInvalidOp& e) {
        EXPECT_EQ(e.Message(),
                  "Fehler bei Flie\xDF"
                  "kommaoperation");
    }
}

TEST(SplitRules, LaterStepsComputeWithTheHeldParts) {
    // 2^36 / 512 = 2^27 is held as 0, so the month is 2^36 / 32 = 2^31, which does not fit.
    EXPECT_THROW(SplitDate(68719476736.0f, THeldAs::Unsigned), korimo::rtl::EInvalidOp);
    // 2^37 / 3600 fits, but with its low 16 bits the minutes come out above 2^31.
    EXPECT_THROW(SplitHMS(137438953472.0f, THeldAs::Unsigned), korimo::rtl::EInvalidOp);
    // 65536 hours: the first part is held as 0, the minutes 3932160 as 0, and the third part
    // keeps the whole value.
    const auto hms = SplitHMS(235929600.0f, THeldAs::Unsigned);
    EXPECT_EQ(hms.First.bits, 0);
    EXPECT_EQ(hms.Second.bits, 0);
    EXPECT_EQ(hms.Third, 235929600.0L);
}

}  // namespace
