/*
 * Checks the functions that turn numbers into text: whole numbers, fixed decimals, a 15-digit
 * general form, a chosen count of significant digits, texts that read back to the same value, and
 * hexadecimal. Most tests run a table of values and expected texts through one function and name
 * the failing case. Others compare two functions on the same value, read generated floats back
 * from their text, or switch the C library's locale to show that it has no influence. Float and
 * double inputs widen to long double without change, so many expected texts show the stored binary
 * value and not the literal in the source.
 */
#include "rtl/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using LD = std::numeric_limits<long double>;
using FL = std::numeric_limits<float>;

// ---- FormatInt --------------------------------------------------------------------------------

TEST(FormatInt, DigitsWithAMinusBeforeNegativesAndNothingElse) {
    struct TCase {
        const char* name;
        std::int64_t n;
        const char* expected;
    };
    // The 64-bit low end has no positive counterpart: negating -9223372036854775808 in the same
    // type would overflow, so its digits cannot come from a plain sign change.
    const TCase cases[] = {
        {"zero", 0, "0"},
        {"positive", 384, "384"},
        {"negative", -25, "-25"},
        {"16-bit low end", -32768, "-32768"},
        {"above 16 bits", 65535, "65535"},
        {"32-bit high end", 2147483647, "2147483647"},
        {"64-bit high end", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
        {"64-bit low end", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) EXPECT_EQ(korimo::rtl::FormatInt(c.n), c.expected) << c.name;
}

TEST(PadLeft, FillsWithBlanksOnTheLeftAndNeverCuts) {
    // The width is a minimum, so a text longer than the field comes back whole and moves whatever
    // follows it.
    const struct {
        const char* name;
        const char* text;
        int width;
        const char* expected;
    } cases[] = {
        {"one digit in a field of 2", "0", 2, " 0"},
        {"as wide as the field", "12", 2, "12"},
        {"wider than the field: not cut", "123", 2, "123"},
        {"empty text", "", 3, "   "},
        {"no width", "7", 0, "7"},
        {"a negative width counts as none", "7", -3, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(korimo::rtl::PadLeft(c.text, c.width), c.expected) << c.name;
}

// ---- FormatFixed ------------------------------------------------------------------------------

struct TFixedCase {
    const char* name;
    // Wide enough to hold float and double values exactly, so a case can choose the stored value
    // by its suffix: 0.045f, 0.35 and 0.25L each keep their own binary value.
    long double x;
    int width;
    int decimals;
    const char* expected;
};

// The case name identifies the failure, because all the tables below share this one line.
void CheckFixed(const TFixedCase& c) {
    EXPECT_EQ(korimo::rtl::FormatFixed(c.x, c.width, c.decimals), c.expected) << c.name;
}

// A tie exists only where the stored value is exactly half way. 0.35 as a double is slightly less
// than 0.35 and gives 0.3, while 0.045f is slightly more than 0.045 and gives 0.05. 0.5 - 2^-64
// shows that the value may not first be rounded to 18 digits: that would make it 0.5 and then 1,
// where 0 is right.
TEST(FormatFixed, RoundsTheExactDecimalValueHalfUp) {
    const TFixedCase cases[] = {
        {"tie 0.25 to one decimal goes up", 0.25L, 0, 1, "0.3"},
        {"tie 0.125 to two decimals goes up", 0.125L, 0, 2, "0.13"},
        {"tie 2.5 to no decimals goes up", 2.5L, 0, 0, "3"},
        {"negative tie goes away from zero", -2.5L, 0, 0, "-3"},
        {"0.045 as a float lies above the tie", 0.045f, 0, 2, "0.05"},
        {"0.35 as a double lies below the tie", 0.35, 0, 1, "0.3"},
        {"1.005 as a double lies below the tie", 1.005, 0, 2, "1.00"},
        {"just below one half, beyond 18 digits", 0.5L - 0x1p-64L, 0, 0, "0"},
        {"just above one half", 0.5L + 0x1p-63L, 0, 0, "1"},
        {"carry into the whole part", 9.9996, 0, 3, "10.000"},
        {"carry adds a digit", 99.5L, 0, 0, "100"},
        {"seconds 59.9996 stored as a float", 59.9996f, 6, 3, "60.000"},
        {"tie on a 64-bit whole number", 0x1p62L + 0.5L, 0, 0, "4611686018427387905"},
        {"more decimals than the value has", 0.1f, 0, 30, "0.100000001490116119384765625000"},
    };
    for (const auto& c : cases) CheckFixed(c);
}

// The sign bit has to be read itself, since -0.0 < 0 is false. The minus also stays when rounding
// leaves only zeros, and it takes up room in the field: "-0.000" has 6 characters, so a width of 8
// adds two blanks.
TEST(FormatFixed, MinusFollowsTheSignBit) {
    const TFixedCase cases[] = {
        {"negative zero", -0.0L, 0, 1, "-0.0"},
        {"positive zero", 0.0L, 0, 1, "0.0"},
        {"negative rounding to zero", -0.04, 0, 1, "-0.0"},
        {"tiny negative", -1e-300, 8, 3, "  -0.000"},
        {"temperature", -25.3f, 6, 1, " -25.3"},
        {"no decimals", -0.4L, 0, 0, "-0"},
    };
    for (const auto& c : cases) CheckFixed(c);
}

// Width and decimals below zero act as 0. With -2 decimals, 1.5 is rounded to a whole number, the
// tie goes up to 2, and the width of 3 adds two blanks.
TEST(FormatFixed, PadsOnTheLeftAndNeverCuts) {
    const TFixedCase cases[] = {
        {"zero in a field of 6", 0.0L, 6, 1, "   0.0"},
        {"integration seconds", 5.25L, 6, 3, " 5.250"},
        {"fills the field exactly", 30.5f, 6, 3, "30.500"},
        {"longer than the field", 123456.5L, 2, 1, "123456.5"},
        {"negative width", 1.5L, -4, 1, "1.5"},
        {"negative decimal count counts as none", 1.5L, 3, -2, "  2"},
    };
    for (const auto& c : cases) CheckFixed(c);
}

// The digits are those of the exact binary value, far beyond the precision of the type: 1E-300 to
// five decimals is plain zero, but the largest float shows all its 39 digits.
TEST(FormatFixed, HugeAndTinyValuesKeepAllTheirDigits) {
    const TFixedCase cases[] = {
        {"1E20", 1e20L, 0, 2, "100000000000000000000.00"},
        {"largest float", FL::max(), 0, 0, "340282346638528859811704183484516925440"},
        {"tiny double", 1e-300, 0, 5, "0.00000"},
    };
    for (const auto& c : cases) CheckFixed(c);

    // The largest long double has 4933 whole digits.
    const std::string largest = korimo::rtl::FormatFixed(LD::max(), 0, 0);
    EXPECT_EQ(largest.size(), 4933u);
    // Only the two ends are compared. The last 20 digits come out right only if the arithmetic is
    // exact over the whole length.
    EXPECT_EQ(largest.substr(0, 20), "11897314953572317650");
    EXPECT_EQ(largest.substr(largest.size() - 20), "19552086811989770240");

    // The smallest long double, 2^-16445, has 16445 decimals ending in 5; the first non-zero
    // digit is the 4951st.
    const std::string smallest = korimo::rtl::FormatFixed(LD::denorm_min(), 0, 16445);
    // The "0." and 16445 decimals make 16447 characters.
    ASSERT_EQ(smallest.size(), 16447u);
    // Positions count from 0: two characters for "0." and 4950 zeros come before the first other
    // digit.
    EXPECT_EQ(smallest.find_first_not_of("0."), 4952u);
    EXPECT_EQ(smallest.substr(smallest.size() - 20), "79953479766845703125");
    // One decimal fewer: the dropped 5 rounds the last kept digit up.
    const std::string shorter = korimo::rtl::FormatFixed(LD::denorm_min(), 0, 16444);
    ASSERT_EQ(shorter.size(), 16446u);
    // The longer text ends in ...703125; without its last 5, a tie, ...70312 becomes ...70313.
    EXPECT_EQ(shorter.substr(shorter.size() - 20), "77995347976684570313");
}

// Infinity keeps its minus, a NaN loses it. The decimals have no effect on the words, but the
// width still pads them.
TEST(FormatFixed, NotFiniteValuesGiveWords) {
    const TFixedCase cases[] = {
        {"infinity", LD::infinity(), 0, 3, "INF"},
        {"negative infinity", -LD::infinity(), 0, 3, "-INF"},
        {"not-a-number", LD::quiet_NaN(), 0, 3, "NAN"},
        {"negative not-a-number", -LD::quiet_NaN(), 0, 3, "NAN"},
        {"padded", LD::infinity(), 6, 3, "   INF"},
    };
    for (const auto& c : cases) CheckFixed(c);
}

// ---- FormatGeneral ----------------------------------------------------------------------------

struct TGeneralCase {
    // Each value has both texts written out, so that a separator wrongly placed or left as a point
    // shows up in either column.
    const char* name;
    long double x;
    const char* withPoint;  // separator '.'
    const char* withComma;  // separator ','
};

// The separator is the caller's choice in each call; the digits and the exponent must be the same
// with both.
void CheckGeneral(const TGeneralCase& c) {
    EXPECT_EQ(korimo::rtl::FormatGeneral(c.x, '.'), c.withPoint) << c.name;
    EXPECT_EQ(korimo::rtl::FormatGeneral(c.x, ','), c.withComma) << c.name;
}

// At most 15 significant digits are shown and trailing zeros dropped. Floats between 2^21 and 2^22
// lie 0.25 apart, so 2451545.3f is stored as 2451545.25. 0.0001f is stored just below 0.0001,
// which is enough to move it into the exponent form.
TEST(FormatGeneral, StoredFloatsShowTheDigitsOfTheirExactValue) {
    const TGeneralCase cases[] = {
        {"0.1", 0.1f, "0.100000001490116", "0,100000001490116"},
        {"Julian date with a half", 2451545.5f, "2451545.5", "2451545,5"},
        {"Julian date stored as .25", 2451545.3f, "2451545.25", "2451545,25"},
        {"0.0001 lies below 0.0001", 0.0001f, "9.99999974737875E-5", "9,99999974737875E-5"},
        {"maximum 1234.5678", 1234.5678f, "1234.56774902344", "1234,56774902344"},
        {"3.4E38", 3.4e38f, "3.39999995214436E38", "3,39999995214436E38"},
        {"65535", 65535.0f, "65535", "65535"},
        {"temperature -25.4", -25.4f, "-25.3999996185303", "-25,3999996185303"},
        {"1E-5", 1e-5f, "9.99999974737875E-6", "9,99999974737875E-6"},
        {"temperature -30", -30.0f, "-30", "-30"},
        {"one half", 0.5f, "0.5", "0,5"},
        {"-0.001", -0.001f, "-0.00100000004749745", "-0,00100000004749745"},
    };
    for (const auto& c : cases) CheckGeneral(c);
}

// E is the exponent of the value written as 0.ddd x 10^E, one more than the exponent printed: 1E15
// is 0.1 x 10^16 and has E = 16. The form is chosen after rounding, so 999999999999999.5 becomes
// 1E15, and 0.000099999999999999999 becomes 0.0001 with E = -3 and stays fixed.
TEST(FormatGeneral, FixedFormForDecimalExponentsFromMinus3To15) {
    const TGeneralCase cases[] = {
        {"E = 15, largest fixed", 999999999999999.0L, "999999999999999", "999999999999999"},
        {"E = 16, exponent form", 1e15L, "1E15", "1E15"},
        {"E = 16 after rounding up", 999999999999999.5L, "1E15", "1E15"},
        {"E = 15 after rounding down", 999999999999999.4L, "999999999999999", "999999999999999"},
        {"whole number, 18 digits", 123456789012345678.0L, "1.23456789012346E17",
         "1,23456789012346E17"},
        {"E = -3", 0.000123, "0.000123", "0,000123"},
        {"E = -3, 15 digits", 0.00012345678901234567L, "0.000123456789012346",
         "0,000123456789012346"},
        {"E = -4", 0.0000123, "1.23E-5", "1,23E-5"},
        {"0.0001 as a double", 0.0001, "0.0001", "0,0001"},
        {"E = -4 becomes -3 by rounding", 0.000099999999999999999L, "0.0001", "0,0001"},
        {"negative exponent form", -1.5e20L, "-1.5E20", "-1,5E20"},
        {"2^63", 0x1p63L, "9.22337203685478E18", "9,22337203685478E18"},
    };
    for (const auto& c : cases) CheckGeneral(c);
}

// In 9.99999999999999951 the 16th digit is a 9, so the 15 kept nines all carry over; the result is
// 10, with its trailing zeros dropped.
TEST(FormatGeneral, RoundsTo18DigitsFirstThenTo15) {
    const TGeneralCase cases[] = {
        // 1.000000000000004999 is 1.00000000000000500 at 18 digits, whose 16th digit 5 rounds
        // up; rounding straight to 15 digits would give 1.
        {"double rounding", 1.000000000000004999L, "1.00000000000001", "1,00000000000001"},
        {"carry through all nines", 9.99999999999999951L, "10", "10"},
        {"16th digit 4 is dropped", 1.000000000000004L, "1", "1"},
    };
    for (const auto& c : cases) CheckGeneral(c);
}

// A value that is denormal as a float is a normal long double once widened, so it gets 15 digits
// like the others even though it has a single significant bit.
TEST(FormatGeneral, ExtremeMagnitudes) {
    const TGeneralCase cases[] = {
        {"largest float", FL::max(), "3.40282346638529E38", "3,40282346638529E38"},
        {"smallest float", FL::denorm_min(), "1.40129846432482E-45", "1,40129846432482E-45"},
        {"largest long double", LD::max(), "1.18973149535723E4932", "1,18973149535723E4932"},
        {"smallest normal long double", LD::min(), "3.36210314311209E-4932",
         "3,36210314311209E-4932"},
        {"smallest long double", LD::denorm_min(), "3.64519953188247E-4951",
         "3,64519953188247E-4951"},
        {"negative largest", -LD::max(), "-1.18973149535723E4932", "-1,18973149535723E4932"},
    };
    for (const auto& c : cases) CheckGeneral(c);
}

// The minus is lost here for zero and for infinity, unlike in FormatFixed, which writes "-0.0" and
// "-INF". A reader of this text cannot tell the two infinities apart.
TEST(FormatGeneral, ZeroInfinityAndNotANumber) {
    const TGeneralCase cases[] = {
        {"zero", 0.0L, "0", "0"},
        {"negative zero", -0.0L, "0", "0"},
        {"infinity", LD::infinity(), "INF", "INF"},
        {"negative infinity", -LD::infinity(), "INF", "INF"},
        {"not-a-number", LD::quiet_NaN(), "NAN", "NAN"},
        {"negative not-a-number", -LD::quiet_NaN(), "NAN", "NAN"},
        {"widened float not-a-number", FL::quiet_NaN(), "NAN", "NAN"},
    };
    for (const auto& c : cases) CheckGeneral(c);
}

// ---- FormatSignificant ------------------------------------------------------------------------

TEST(FormatSignificant, AtMostTheDigitsAskedForWithTheSeparatorGiven) {
    struct TCase {
        const char* name;
        double x;
        int digits;
        char separator;
        const char* expected;
    };
    // The value is written in the exponent form when its decimal exponent is below -4 or not below
    // the count of digits, as with printf's %g. 123456789 has exponent 8, which is too much for 4
    // digits; 57 with one digit has exponent 1 and gives 6e+01. The exponent has a small e, a sign
    // and at least two digits, unlike the one of FormatGeneral.
    const TCase cases[] = {
        {"whole", 1234, 8, '.', "1234"},
        {"fraction, comma", 1234.5, 8, ',', "1234,5"},
        {"rounded to the digits", 2.0 / 3, 4, '.', "0.6667"},
        {"trailing zeros dropped", 0.5, 8, ',', "0,5"},
        {"below the smallest fixed exponent", 0.0000123, 6, '.', "1.23e-05"},
        {"smallest fixed exponent", 0.000123, 6, '.', "0.000123"},
        {"beyond the digits, exponent form", 123456789, 4, ',', "1,235e+08"},
        {"negative", -17.25, 8, ',', "-17,25"},
        {"negative zero", -0.0, 8, '.', "-0"},
        {"digits below 1 count as 1", 57, 0, '.', "6e+01"},
        {"infinity", HUGE_VAL, 8, '.', "INF"},
        {"minus infinity", -HUGE_VAL, 8, '.', "-INF"},
        {"not a number", std::nan(""), 8, '.', "NAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(korimo::rtl::FormatSignificant(c.x, c.digits, c.separator), c.expected) << c.name;
    }
}

}  // namespace

namespace {

// The C library's locale, set for one test and restored after it.
class TGermanLocale {
public:
    // The current name is copied before the next setlocale call, which may overwrite the returned
    // text.
    TGermanLocale() : previous_(std::setlocale(LC_ALL, nullptr)) {
        // If the locale is not installed, setlocale returns null and leaves the current one in
        // place, so the test must ask Active() first.
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Also runs when the test skips or stops at a failed check, so the tests that follow get the
    // earlier locale back.
    ~TGermanLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// In this locale the C library's own formatting writes a comma. Texts with a point must therefore
// come out with a point, and the comma in the FormatGeneral case comes from the argument alone.
TEST(NumberTexts, DoNotDependOnTheCLibraryLocale) {
    const TGermanLocale german;
    if (!german.Active()) GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/install-deps makes it)";
    EXPECT_EQ(korimo::rtl::FormatFixed(0.25L, 0, 1), "0.3");
    EXPECT_EQ(korimo::rtl::FormatFixed(-25.3f, 6, 1), " -25.3");
    EXPECT_EQ(korimo::rtl::FormatGeneral(2451545.5L, ','), "2451545,5");
    EXPECT_EQ(korimo::rtl::FormatGeneral(0.0001f, '.'), "9.99999974737875E-5");
    EXPECT_EQ(korimo::rtl::FormatSignificant(1234.5, 8, '.'), "1234.5");
}

// ---- The texts of the files Korimo writes -----------------------------------------------------

// Every float reads back exactly from its text, read as a float and read as a double first.
TEST(RoundTripText, FloatTextsReadBackExactly) {
    // The fixed start value repeats the same bit patterns in each run; the multiplication wraps
    // modulo 2^32. Drawing bits rather than values reaches all magnitudes, denormals included.
    std::uint32_t bits = 0x12345678;
    for (int i = 0; i < 200000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        const auto x = std::bit_cast<float>(bits);
        // Infinities and NaNs have no digits to read back.
        if (!std::isfinite(x)) continue;
        const std::string text = korimo::rtl::RoundTripText(x);
        // Both targets start at zero, so for a non-zero value a failed parse shows up as a
        // difference in the bits.
        float asFloat = 0;
        double asDouble = 0;
        // from_chars takes a point whatever the locale.
        std::from_chars(text.data(), text.data() + text.size(), asFloat);
        std::from_chars(text.data(), text.data() + text.size(), asDouble);
        // Bits are compared instead of values because -0.0 == 0.0 would hide a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(asFloat), bits) << text;
        // Reading through a double rounds twice, first to the double and then to the float, and
        // can land on a neighbouring float even where the direct reading is right.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(asDouble)), bits) << text;
        // A point or an exponent keeps readers that pick the type from the text from taking a
        // whole value for an integer.
        ASSERT_NE(text.find_first_of(".E"), std::string::npos) << text << " reads as an integer";
    }
    EXPECT_EQ(korimo::rtl::RoundTripText(-25.3f), "-25.3");
    EXPECT_EQ(korimo::rtl::ShortestText(90.5f), "90.5");
    // Here a negative value that rounds to zero loses its minus; -0.06 rounds to a digit other
    // than zero and keeps it.
    EXPECT_EQ(korimo::rtl::FixedTextHalfEven(-0.04, 1), "0.0");
    EXPECT_EQ(korimo::rtl::FixedTextHalfEven(-0.06, 1), "-0.1");
}

// The texts of the floats where a reader goes wrong most easily: each reads back as the same bits
// through a double, and as a real number, never as an integer.
TEST(RoundTripText, FloatTextsOfTheHardCases) {
    struct TCase {
        const char* name;
        std::uint32_t bits;
        const char* text;
    };
    // The cases are given as bits, so that no literal has to be parsed to reach the intended
    // float. "1E-45" is enough for the smallest denormal, about 1.4E-45, because no other float
    // lies nearer to it. For 0x15AE43FD the text has more digits than a direct float reading
    // needs, so that reading through a double also works.
    const TCase cases[] = {
        {"negative zero", 0x80000000, "-0.0"},
        {"positive zero", 0x00000000, "0.0"},
        {"whole value", 0x447A0000, "1000.0"},  // 1000
        {"whole value written without exponent", 0x4CEB79A3, "123456792.0"},
        {"shortest float text reads one off through a double", 0x15AE43FD, "7.038530691851209E-26"},
        {"smallest denormal", 0x00000001, "1E-45"},
        {"largest denormal", 0x007FFFFF, "1.1754942E-38"},
        {"largest float", 0x7F7FFFFF, "3.4028235E+38"},
        {"lowest float", 0xFF7FFFFF, "-3.4028235E+38"},
    };
    for (const TCase& c : cases) {
        const std::string text = korimo::rtl::RoundTripText(std::bit_cast<float>(c.bits));
        EXPECT_EQ(text, c.text) << c.name;
        // strtod follows the C library's locale and would stop at the point in a German one, so
        // this relies on TGermanLocale having restored the earlier locale.
        const double read = std::strtod(text.c_str(), nullptr);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(read)), c.bits) << c.name;
    }
    // Decoded values that are doubles take the same form.
    EXPECT_EQ(korimo::rtl::RoundTripText(83.0), "83.0");
    // For doubles too, the zero keeps its sign, and the exponent has a capital E, a sign and at
    // least two digits.
    EXPECT_EQ(korimo::rtl::RoundTripText(-0.0), "-0.0");
    EXPECT_EQ(korimo::rtl::RoundTripText(1.5e-7), "1.5E-07");
    EXPECT_EQ(korimo::rtl::RoundTripText(83.63333333333334), "83.63333333333334");
}

// Every NaN is "nan", whatever its sign and payload; a finite value has no such text.
TEST(NotFiniteText, OneWordForEachKindOfValueThatIsNoNumber) {
    struct TCase {
        const char* name;
        double x;
        // Null means that the value is finite; a caller has to test for it before using the result
        // as a text.
        const char* text;
    };
    // The payload case has all exponent bits set, a non-zero significand and the quiet bit clear,
    // so a signalling NaN gets the same word as a quiet one.
    const TCase cases[] = {
        {"quiet NaN", std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"negative NaN", -std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"NaN with a payload", std::bit_cast<double>(std::uint64_t{0x7FF0000000000123}), "nan"},
        {"infinity", std::numeric_limits<double>::infinity(), "inf"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "-inf"},
        {"zero", 0.0, nullptr},
        {"largest", std::numeric_limits<double>::max(), nullptr},
    };
    for (const TCase& c : cases) {
        const char* text = korimo::rtl::NotFiniteText(c.x);
        if (c.text == nullptr) {
            EXPECT_EQ(text, nullptr) << c.name;
        } else {
            EXPECT_STREQ(text, c.text) << c.name;
        }
    }
}

// Seven significant digits for a person to read: rounded, trailing zeros and the point dropped,
// an exponent only for very large and very small values; no "-nan".
TEST(SignificantText, RoundsToTheDigitsAndDropsTrailingZeros) {
    struct TCase {
        const char* name;
        double x;
        const char* text;
    };
    // With 7 digits, 1234567.4 has decimal exponent 6 and stays in fixed form, while 12345678 has
    // exponent 7 and changes to the exponent form. The words are in small letters here, where
    // FormatSignificant writes "NAN" and "-INF".
    const TCase cases[] = {
        {"rounded in the 7th digit", 1000.0286502838135, "1000.029"},
        {"whole value", 42.0, "42"},
        {"negative zero", -0.0, "-0"},
        {"seven digits before the point", 1234567.4, "1234567"},
        {"eight digits before the point", 12345678.0, "1.234568e+07"},
        {"small value", 1.5e-7, "1.5e-07"},
        {"small value in fixed form", 0.000123456789, "0.0001234568"},
        {"largest float", 3.4028234663852886e38, "3.402823e+38"},
        {"negative NaN", -std::numeric_limits<double>::quiet_NaN(), "nan"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(korimo::rtl::SignificantText(c.x, 7), c.text) << c.name;
    }
    // 17 significant digits tell any two doubles apart, so the sum shows that it is not the double
    // nearest to 0.3.
    EXPECT_EQ(korimo::rtl::SignificantText(0.1 + 0.2, 17), "0.30000000000000004");
    // A digit count below 1 is a programming error here, whereas FormatSignificant takes it as 1.
    EXPECT_THROW(korimo::rtl::SignificantText(1.0, 0), std::logic_error);
}

// The two fixed-point texts differ only in how they break a tie, and in the sign of a zero.
TEST(FixedTextHalfEven, RoundsATieToTheEvenDigitWhereFormatFixedRoundsUp) {
    struct TCase {
        const char* name;
        double x;
        int decimals;
        const char* halfEven;
        const char* halfUp;
    };
    // The ties are binary fractions that a double holds exactly. 0.125 lies between 0.12 and 0.13,
    // and the even 2 wins; 0.375 lies between 0.37 and 0.38, where the even digit is also the
    // upper one, so both functions agree.
    const TCase cases[] = {
        {"tie 0.125 to two decimals", 0.125, 2, "0.12", "0.13"},
        {"tie 0.375 to two decimals", 0.375, 2, "0.38", "0.38"},
        {"tie 2.5 to no decimals", 2.5, 0, "2", "3"},
        {"negative tie", -0.125, 2, "-0.12", "-0.13"},
        {"no tie", 51583.878553240746, 8, "51583.87855324", "51583.87855324"},
        {"negative value rounding to zero", -0.04, 1, "0.0", "-0.0"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(korimo::rtl::FixedTextHalfEven(c.x, c.decimals), c.halfEven) << c.name;
        EXPECT_EQ(korimo::rtl::FormatFixed(c.x, 0, c.decimals), c.halfUp) << c.name;
    }
}

TEST(HexText, BitsAndBytesMostSignificantFirst) {
    EXPECT_EQ(korimo::rtl::BitsText(std::numeric_limits<float>::quiet_NaN()), "7FC00000");
    EXPECT_EQ(korimo::rtl::BitsText(-0.0f), "80000000");
    // 0x00 and 0x0F check that each byte takes two digits with its leading zeros. The bytes are
    // written in array order.
    const std::uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    EXPECT_EQ(korimo::rtl::HexText(bytes, 3), "00AB0F");
}

}  // namespace
