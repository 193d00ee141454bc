/*
 * Checks the texts of the header window, one for each entry of kHeaderFields, delivered in that
 * order through a callback. Fill gathers them and notes whether an invalid value ended the
 * delivery early; IndexOf turns a label into the position of its text. The tests set single fields
 * of a zeroed header, so an expected text depends on the field set and on the decimal separator
 * alone.
 */
#include "view/header_texts.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <vector>

#include "oes_fixture.h"
#include "rtl/errors.h"

namespace {

using korimo::TOESHeader;
using korimo::view::FillHeaderTexts;
using korimo::view::kHeaderFields;

// All texts that the filling delivers before it ends (normally or by an error).
struct TFilling {
    // The text at position i belongs to kHeaderFields[i].
    std::vector<std::string> texts;
    bool invalidOp = false;
};

// Texts gathered before an error survive, because the filling lives outside the try block. Only
// EInvalidOp is caught; another exception ends the test as a failure.
TFilling Fill(const TOESHeader& header, char separator = '.') {
    TFilling filling;
    try {
        FillHeaderTexts(header, separator, [&](std::size_t index, const std::string& text) {
            // Fields must arrive in ascending order without gaps or repeats, or the positions in
            // texts would no longer match the fields.
            EXPECT_EQ(index, filling.texts.size());
            filling.texts.push_back(text);
        });
    } catch (const korimo::rtl::EInvalidOp&) {
        filling.invalidOp = true;
    }
    return filling;
}

std::size_t IndexOf(const std::string& valueLabel) {
    for (std::size_t i = 0; i < kHeaderFields.size(); ++i) {
        if (valueLabel == kHeaderFields[i].ValueLabel) return i;
    }
    // A misspelt label is recorded as a failure, and the 0 returned only gives the caller an index
    // to go on with.
    ADD_FAILURE() << "no label " << valueLabel;
    return 0;
}

TEST(HeaderTexts, AllZeroHeader) {
    const TFilling filling = Fill(TOESHeader{});
    ASSERT_FALSE(filling.invalidOp);
    // A zero date stays 0.0.0 and is not left blank. Integration pads its seconds to the width of
    // 00.000, while Transfer shows whole seconds without padding. The literals are split after B0
    // because the digit 0 would extend the escape.
    const std::vector<std::string> expected = {"0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",  // dx .. Status
                                               "0.0.0",
                                               "0.0.0",
                                               "0.0.0",
                                               "0",  // YeMoDa, HoMiSe, StarTime, JulDat
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",  // SeqNum .. PxRtDis
                                               "0h0'0\"",
                                               "0\xB0"
                                               "0'0\"",
                                               "0\xB0"
                                               "0'0\"",
                                               "0\xB0"
                                               "0'0\"",  // Rektas .. Latitude
                                               "0",
                                               "0",
                                               "0",  // DispStat, Maximum, Minimum
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",
                                               "0",  // XMax .. Camera
                                               "0' 0.000\"",
                                               "0'0\"",
                                               "0\xB0",
                                               "0",
                                               "0",  // Integration .. FixDynamic
                                               "",
                                               "",
                                               "",
                                               ""};  // Bem(1) .. Bem(4)
    EXPECT_EQ(filling.texts, expected);
}

// The label finds the text to compare; the fields a case does not set remain zero.
struct TFieldCase {
    const char* name;
    void (*set)(TOESHeader&);
    const char* label;
    std::string expected;
};

// Dates unpack as year * 512 + month * 32 + day: 1024073 is 2000 * 512 + 2 * 32 + 9. The year
// passes through a signed 16-bit number here, so 40000 shows as 40000 - 65536 = -25536. Angles and
// times count seconds: 174615 is 48 * 3600 + 30 * 60 + 15. The minus is written apart from the
// degrees, so -1800 keeps it before a zero, while -0.0 does not count as negative.
TEST(HeaderTexts, DecodedFields) {
    // Integration takes its minutes before it rounds, so 59.9996 gives 60.000 without a carry, and
    // 3725.75, which is 62 minutes and 5.75 seconds, shows 2 minutes. General numbers have up to
    // 15 digits of the stored float: 2451545.3 lies between steps of 0.25 and is held as .25. Some
    // are then cut by characters, not rounded: temperature after 9, maximum and minimum after 10.
    // The cut can take the exponent along, which is why 1e-5 shows as 9.9999997.
    const TFieldCase cases[] = {
        {"date", [](TOESHeader& h) { h.YeMoDa = 1024073.0f; }, "LYeMoDa", "9.2.2000"},
        {"time of day", [](TOESHeader& h) { h.HoMiSe = 72930.0f; }, "LHoMiSe", "20.15.30"},
        {"time fraction cut", [](TOESHeader& h) { h.HoMiSe = 72930.75f; }, "LHoMiSe", "20.15.30"},
        {"sidereal time", [](TOESHeader& h) { h.StarTime = 3600.0f; }, "LStarTime", "1.0.0"},
        {"right ascension", [](TOESHeader& h) { h.Rektas = 20072.0f; }, "LRektas", "5h34'32\""},
        {"negative declination", [](TOESHeader& h) { h.Deklin = -174615.0f; }, "LDeklin",
         "-48\xB0"
         "30'15\""},
        {"minus before zero degrees", [](TOESHeader& h) { h.Deklin = -1800.0f; }, "LDeklin",
         "-0\xB0"
         "30'0\""},
        {"positive declination", [](TOESHeader& h) { h.Deklin = 1800.0f; }, "LDeklin",
         "0\xB0"
         "30'0\""},
        {"negative zero is not negative", [](TOESHeader& h) { h.Latitude = -0.0f; }, "LLatitude",
         "0\xB0"
         "0'0\""},
        {"longitude", [](TOESHeader& h) { h.Longitude = -28800.0f; }, "LLongitude",
         "-8\xB0"
         "0'0\""},
        {"integration", [](TOESHeader& h) { h.Integration = 95.25f; }, "LIntegration",
         "1'35.250\""},
        {"integration padded", [](TOESHeader& h) { h.Integration = 605.0f; }, "LIntegration",
         "10' 5.000\""},
        {"integration rounds to 60", [](TOESHeader& h) { h.Integration = 59.9996f; },
         "LIntegration", "0'60.000\""},
        {"integration hours dropped", [](TOESHeader& h) { h.Integration = 3725.75f; },
         "LIntegration", "2' 5.750\""},
        {"transfer", [](TOESHeader& h) { h.Transfer = 95.25f; }, "LTransfer", "1'35\""},
        {"julian date", [](TOESHeader& h) { h.JulDat = 2451545.5f; }, "LJulDat", "2451545.5"},
        {"julian date stored", [](TOESHeader& h) { h.JulDat = 2451545.3f; }, "LJulDat",
         "2451545.25"},
        {"tiny value", [](TOESHeader& h) { h.ImagRot = 0.0001f; }, "LImagRot",
         "9.99999974737875E-5"},
        {"quiet NaN", [](TOESHeader& h) { h.PxWidth = std::numeric_limits<float>::quiet_NaN(); },
         "LPxWidth", "NAN"},
        {"infinity", [](TOESHeader& h) { h.PxWidth = -std::numeric_limits<float>::infinity(); },
         "LPxWidth", "INF"},
        {"temperature cut to 9", [](TOESHeader& h) { h.Temperature = -25.4f; }, "LTemperature",
         "-25.39999\xB0"},
        {"temperature whole", [](TOESHeader& h) { h.Temperature = -30.0f; }, "LTemperature",
         "-30\xB0"},
        {"temperature tiny", [](TOESHeader& h) { h.Temperature = 1e-5f; }, "LTemperature",
         "9.9999997\xB0"},
        {"maximum cut to 10", [](TOESHeader& h) { h.Maximum = 1234.5678f; }, "LMaximum",
         "1234.56774"},
        {"exponent cut away", [](TOESHeader& h) { h.Maximum = 3.4e38f; }, "LMaximum", "3.39999995"},
        {"maximum whole", [](TOESHeader& h) { h.Maximum = 65535.0f; }, "LMaximum", "65535"},
        {"minimum", [](TOESHeader& h) { h.Minimum = -0.1f; }, "LMinimum", "-0.1000000"},
        {"fix offset", [](TOESHeader& h) { h.FixOffset = 100.0f; }, "LFixOffset", "100"},
        {"integer field", [](TOESHeader& h) { h.Camera = -2147483647 - 1; }, "LCamera",
         "-2147483648"},
        {"year beyond 16 bits shows signed",
         [](TOESHeader& h) { h.YeMoDa = 40000.0f * 512 + 32 + 2; }, "LYeMoDa", "2.1.-25536"},
        {"remark up to NUL",
         [](TOESHeader& h) { korimo::testing::SetRemark(h, 0, "Sternfeld  M42  klar"); }, "LBem1",
         "Sternfeld  M42  klar"},
        {"remark of 64 letters",
         [](TOESHeader& h) { korimo::testing::SetRemark(h, 3, std::string(64, 'x')); }, "LBem4",
         std::string(64, 'x')},
        {"remark with control bytes",
         [](TOESHeader& h) { korimo::testing::SetRemark(h, 1, " a\tb\x1B "); }, "LBem2",
         " a\tb\x1B "},
    };
    for (const auto& c : cases) {
        TOESHeader header{};
        c.set(header);
        const TFilling filling = Fill(header);
        ASSERT_FALSE(filling.invalidOp) << c.name;
        // Makes sure the filling is complete before a label's position is used as an index.
        ASSERT_EQ(filling.texts.size(), kHeaderFields.size()) << c.name;
        EXPECT_EQ(filling.texts[IndexOf(c.label)], c.expected) << c.name;
    }
}

// Julian date and temperature follow the separator passed in; the integration has its own format
// with a fixed point.
TEST(HeaderTexts, RegionalSeparatorOnlyInGeneralTexts) {
    TOESHeader header{};
    header.JulDat = 2451545.5f;
    header.Temperature = -25.4f;
    header.Integration = 95.25f;
    const TFilling filling = Fill(header, ',');
    ASSERT_EQ(filling.texts.size(), kHeaderFields.size());
    EXPECT_EQ(filling.texts[IndexOf("LJulDat")], "2451545,5");
    EXPECT_EQ(filling.texts[IndexOf("LTemperature")], "-25,39999\xB0");
    EXPECT_EQ(filling.texts[IndexOf("LIntegration")], "1'35.250\"");
}

TEST(HeaderTexts, ShowingTheSameHeaderTwiceGivesTheSameTexts) {
    TOESHeader header{};
    // Negative, because the sign is handled apart from the value: were it stripped in the header
    // itself, the second filling would lose the minus.
    header.Deklin = -174615.0f;
    EXPECT_EQ(Fill(header).texts, Fill(header).texts);
    EXPECT_EQ(header.Deklin, -174615.0f);
}

// The label named is the first one left without a text.
struct TStopCase {
    const char* name;
    void (*set)(TOESHeader&);
    const char* failingLabel;
};

TEST(HeaderTexts, AnInvalidValueStopsTheFillingAtItsLabel) {
    // The date 3e18 would fit into 64 bits, so it shows that the limit is 32; the transfer 1e20
    // exceeds 64 bits as well. A quiet NaN is printed as NAN in a general text but fails where it
    // is compared or converted. 0x7F800001 has the quiet bit clear, which makes it signalling, and
    // bit_cast sets exactly these bits without any arithmetic.
    const TStopCase cases[] = {
        {"infinite time of day",
         [](TOESHeader& h) { h.HoMiSe = std::numeric_limits<float>::infinity(); }, "LHoMiSe"},
        {"date beyond 32 bits", [](TOESHeader& h) { h.YeMoDa = 3e18f; }, "LYeMoDa"},
        {"NaN declination fails at the sign test",
         [](TOESHeader& h) { h.Deklin = std::numeric_limits<float>::quiet_NaN(); }, "LDeklin"},
        {"signalling NaN in a general text",
         [](TOESHeader& h) { h.JulDat = std::bit_cast<float>(0x7F800001u); }, "LJulDat"},
        {"NaN integration",
         [](TOESHeader& h) { h.Integration = std::numeric_limits<float>::quiet_NaN(); },
         "LIntegration"},
        {"huge transfer", [](TOESHeader& h) { h.Transfer = 1e20f; }, "LTransfer"},
    };
    for (const auto& c : cases) {
        TOESHeader header{};
        c.set(header);
        const TFilling filling = Fill(header);
        EXPECT_TRUE(filling.invalidOp) << c.name;
        // As many texts as there are fields before the failing one: the time of day has index 7,
        // so seven texts arrive, and neither it nor a later field gets one.
        EXPECT_EQ(filling.texts.size(), IndexOf(c.failingLabel)) << c.name;
    }
}

}  // namespace
