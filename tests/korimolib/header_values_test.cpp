// The decoded header values that the FITS writer and the catalogue share: calendar, sidereal
// time, the longitude's sign and the sensible ranges.
#include "korimolib/header_values.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "korimolib/raw_fields.h"
#include "korimolib/sky_time.h"
#include "oes_fixture.h"

namespace {

using namespace korimo;
using korimo::testing::MakeHeader;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The day takes the lowest five bits, the month the next four and the year the rest: 1987-04-10
// gives 1987 * 512 + 4 * 32 + 10 = 1017482. A float holds whole numbers exactly up to 2^24, so
// years up to 32767 survive the conversion. Nothing is checked here: month 13 (13 * 32 = 416,
// below 512) goes through without running into the year, which the tests of bad dates rely on.
float PackedDate(int year, int month, int day) {
    return static_cast<float>(year * 512 + month * 32 + day);
}

// 1987 April 10, 19:21:00 UT: the mean sidereal time at Greenwich is 8h34m57.0896s (Meeus,
// Astronomical Algorithms, example 12.b).
constexpr double kMeeusGreenwich = 8 * 3600 + 34 * 60 + 57.0896;

// The date and time are the instant of kMeeusGreenwich, so a StarTime built from that constant
// fits this header. Changing YeMoDa or HoMiSe here breaks the longitude cases.
TOESHeader MeeusHeader() {
    TOESHeader header = MakeHeader(2, 1, 9);
    header.YeMoDa = PackedDate(1987, 4, 10);
    header.HoMiSe = 19 * 3600 + 21 * 60;
    return header;
}

TEST(SkyTime, ModifiedJulianDaysOfKnownDates) {
    // Pins day 0 of the count; the differences further down pin the leap years.
    EXPECT_EQ(ModifiedJulianDay(1858, 11, 17), 0);
    EXPECT_EQ(ModifiedJulianDay(2000, 1, 1), 51544);
    EXPECT_EQ(ModifiedJulianDay(1987, 4, 10), 46895);  // JD 2446895.5
    // 2000 divides by 400 and has a February 29, so March 1 comes two days after the 28th; 1900
    // divides by 100 but not by 400 and has none.
    EXPECT_EQ(ModifiedJulianDay(2000, 3, 1) - ModifiedJulianDay(2000, 2, 28), 2);
    EXPECT_EQ(ModifiedJulianDay(1900, 3, 1) - ModifiedJulianDay(1900, 2, 28), 1);
}

TEST(SkyTime, CalendarDates) {
    EXPECT_TRUE(IsCalendarDate(2000, 2, 29));
    EXPECT_FALSE(IsCalendarDate(1900, 2, 29));
    EXPECT_FALSE(IsCalendarDate(2001, 2, 29));
    EXPECT_FALSE(IsCalendarDate(2024, 4, 31));
    EXPECT_FALSE(IsCalendarDate(2024, 13, 1));
    // Month and day count from 1, so the zeros of an empty packed date must be refused.
    EXPECT_FALSE(IsCalendarDate(2024, 0, 1));
    EXPECT_FALSE(IsCalendarDate(2024, 1, 0));
}

TEST(SkyTime, GreenwichSiderealTimeAgreesWithPublishedValues) {
    // Meeus, example 12.a: 1987 April 10, 0h UT, 13h10m46.3668s.
    EXPECT_NEAR(static_cast<double>(GreenwichSiderealSeconds(46895, 0)),
                13 * 3600 + 10 * 60 + 46.3668, 0.01);
    // The 69660 s since 0h are about 69850.7 sidereal seconds; added to 47446.4 they pass a full
    // day, so the result has to be brought back below 86400, to 30897.09.
    EXPECT_NEAR(static_cast<double>(GreenwichSiderealSeconds(46895, 19 * 3600 + 21 * 60)),
                kMeeusGreenwich, 0.01);
    // J2000.0, 2000 January 1, 12h UT: 18h41m50.548s.
    EXPECT_NEAR(static_cast<double>(GreenwichSiderealSeconds(51544, 43200)),
                18 * 3600 + 41 * 60 + 50.548, 0.01);
}

TEST(HeaderValues, LongitudeSignFromTheSiderealTime) {
    struct TCase {
        const char* name;
        float longitude;  // arc-seconds, as stored
        double starTime;  // seconds
        bool given;
        double eastDegrees;
        bool storedWest;
    };
    // The site 15 degrees east: local sidereal time one hour after Greenwich's.
    const double east15 = kMeeusGreenwich + 3600;
    // 15 arc-seconds of longitude turn into one second of time, so 54000 means 3600 s, and the
    // sign whose local time lies closer to StarTime wins. The cases at 110 s and 130 s off enclose
    // the tolerance. With 300 arc-seconds (20 s) and StarTime 20 s behind Greenwich, west is off
    // by 0 s and east by 40 s: both are within the tolerance, and west is taken. A StarTime beyond
    // a day is refused even though it would fit after taking off 86400.
    const TCase cases[] = {
        {"stored east positive", 54000, east15, true, 15, false},
        {"stored west positive", -54000, east15, true, 15, true},
        {"a site west of Greenwich, stored west positive", 54000, kMeeusGreenwich - 3600, true, -15,
         true},
        {"within the tolerance", 54000, east15 + 110, true, 15, false},
        {"beyond the tolerance", 54000, east15 + 130, false, 0, false},
        {"neither sign", 54000, kMeeusGreenwich + 7200, false, 0, false},
        {"near Greenwich both agree, the closer is taken", 300, kMeeusGreenwich - 20, true,
         -300.0 / 3600, true},
        {"at Greenwich", 0, kMeeusGreenwich, true, 0, false},
        {"StarTime not a number", 54000, std::nan(""), false, 0, false},
        {"StarTime beyond a day", 54000, 86400 + east15, false, 0, false},
        {"Longitude beyond 180 degrees", 700000, east15, false, 0, false},
    };
    for (const TCase& c : cases) {
        TOESHeader header = MeeusHeader();
        header.Longitude = c.longitude;
        header.StarTime = static_cast<float>(c.starTime);
        const TDecoded<TSiteLongitude> site = DecodeHeader(header).Longitude;
        // ASSERT, because the lines below dereference Value.
        ASSERT_EQ(site.Value.has_value(), c.given) << c.name << ": " << site.Problem;
        if (c.given) {
            EXPECT_NEAR(site.Value->EastDegrees, c.eastDegrees, 1e-9) << c.name;
            EXPECT_EQ(site.Value->StoredWestPositive, c.storedWest) << c.name;
            EXPECT_TRUE(site.Problem.empty()) << c.name;
        } else {
            EXPECT_FALSE(site.Problem.empty()) << c.name;
        }
    }
    // Without a time of the exposure there is nothing to compare with.
    TOESHeader undated = MeeusHeader();
    // Month 13 is no calendar date. Longitude and StarTime agree as in the first case of the
    // table, so the missing sign can only come from the date.
    undated.YeMoDa = PackedDate(1987, 13, 10);
    undated.Longitude = 54000;
    undated.StarTime = static_cast<float>(kMeeusGreenwich + 3600);
    EXPECT_FALSE(DecodeHeader(undated).Longitude.Value);
}

TEST(HeaderValues, DecodedValuesAndTheirTexts) {
    TOESHeader header = MeeusHeader();
    // Each fraction used for the time and the two coordinates is a multiple of 1/4, which a float
    // of this size holds exactly, so the texts can be compared to the last digit.
    header.HoMiSe = 69660.25f;
    header.Integration = 90.5f;
    header.Temperature = -25.3f;
    // 20072.5 s = 5 * 3600 + 34 * 60 + 32.5. Right ascension is in seconds of time, 240 of them to
    // a degree, while declination and latitude are in arc-seconds, 3600 to a degree.
    header.Rektas = 20072.5f;
    header.Deklin = -79215.25f;
    header.Latitude = 174600;
    const THeaderValues values = DecodeHeader(header);
    ASSERT_TRUE(values.Start.Value);
    EXPECT_EQ(values.Start.Value->IsoText(), "1987-04-10T19:21:00.250");
    EXPECT_NEAR(static_cast<double>(values.Start.Value->Mjd()), 46895.0 + 69660.25 / 86400, 1e-9);
    EXPECT_EQ(values.Exposure.Value, 90.5f);
    EXPECT_EQ(values.Temperature.Value, -25.3f);
    ASSERT_TRUE(values.RightAscension.Value && values.Declination.Value);
    EXPECT_EQ(values.RightAscension.Value->Sexagesimal, "05 34 32.500");
    EXPECT_DOUBLE_EQ(values.RightAscension.Value->Degrees, 20072.5 / 240);
    EXPECT_EQ(values.Declination.Value->Sexagesimal, "-22 00 15.25");
    EXPECT_DOUBLE_EQ(values.Declination.Value->Degrees, -79215.25 / 3600);
    EXPECT_EQ(values.Latitude.Value, 48.5);
}

TEST(HeaderValues, SexagesimalTextsCarryTheRounding) {
    TOESHeader header = MeeusHeader();
    // Rounding has to come before the split into parts; splitting first would give 60.000 in the
    // seconds place.
    header.HoMiSe = 59.9996f;  // 0h0m59.9996s: 00:01:00.000
    header.Deklin = 59.996f;   // 0d0'59.996": +00 01 00.00
    header.Rektas = 3599.9999f;
    const THeaderValues values = DecodeHeader(header);
    EXPECT_EQ(values.Start.Value->IsoText(), "1987-04-10T00:01:00.000");
    EXPECT_EQ(values.Declination.Value->Sexagesimal, "+00 01 00.00");
    EXPECT_EQ(values.RightAscension.Value->Sexagesimal, "01 00 00.000");
}

TEST(HeaderValues, ValuesOutOfAnySensibleRangeAreNotGiven) {
    // The reason why the value is not given after mutate; empty when it is given.
    const auto problemOf = [](void (*mutate)(TOESHeader&), auto member) {
        TOESHeader header = MeeusHeader();
        header.Integration = 1;
        header.Latitude = 1;
        mutate(header);
        // The type of the decoded field differs from member to member, hence auto; both Value and
        // Problem are read from the same decoded copy.
        const auto decoded = DecodeHeader(header).*member;
        return decoded.Value ? std::string() : decoded.Problem;
    };
    EXPECT_NE(
        problemOf([](TOESHeader& h) { h.YeMoDa = PackedDate(2000, 13, 1); }, &THeaderValues::Start),
        "");
    EXPECT_NE(
        problemOf([](TOESHeader& h) { h.YeMoDa = PackedDate(2001, 2, 29); }, &THeaderValues::Start),
        "");
    // A real calendar date, but too early to be accepted.
    EXPECT_NE(
        problemOf([](TOESHeader& h) { h.YeMoDa = PackedDate(1850, 1, 1); }, &THeaderValues::Start),
        "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.YeMoDa = kNaN; }, &THeaderValues::Start), "");
    // The time of day runs from 0 to just below 86400, so 24:00:00 is already refused; right
    // ascension below ends the same way.
    EXPECT_NE(problemOf([](TOESHeader& h) { h.HoMiSe = 86400; }, &THeaderValues::Start), "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.HoMiSe = -1; }, &THeaderValues::Start), "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.Integration = -1; }, &THeaderValues::Exposure), "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.Temperature = 500; }, &THeaderValues::Temperature),
              "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.Rektas = 86400; }, &THeaderValues::RightAscension),
              "");
    EXPECT_NE(problemOf([](TOESHeader& h) { h.Deklin = kNaN; }, &THeaderValues::Declination), "");
    // 90 degrees are 324000 arc-seconds; this is one more.
    EXPECT_NE(problemOf([](TOESHeader& h) { h.Latitude = 324001; }, &THeaderValues::Latitude), "");
    // The edges that are still sensible.
    EXPECT_EQ(
        problemOf([](TOESHeader& h) { h.YeMoDa = PackedDate(2000, 2, 29); }, &THeaderValues::Start),
        "");
    // Exactly -90 degrees: the pole itself belongs to the range.
    EXPECT_EQ(problemOf([](TOESHeader& h) { h.Deklin = -324000; }, &THeaderValues::Declination),
              "");
    EXPECT_EQ(
        problemOf([](TOESHeader& h) { h.Temperature = -273.15f; }, &THeaderValues::Temperature),
        "");
}

TEST(HeaderValues, RemarksStopAtTheFirstZeroByte) {
    TOESHeader header = MakeHeader(1, 1, 9);
    // The length is given because a string built from the literal alone would end at the zero byte
    // and lose "rest".
    korimo::testing::SetRemark(header, 1, std::string("M42\0rest", 8));
    // No zero byte in the whole field: the text must end at the field's length and not run on into
    // the next remark.
    std::memset(header.Bem[2], 'x', korimo::kRemarkLength);
    EXPECT_EQ(RemarkText(header, 0), "");
    EXPECT_EQ(RemarkText(header, 1), "M42");
    EXPECT_EQ(RemarkText(header, 2), std::string(korimo::kRemarkLength, 'x'));
}

TEST(RawFields, TheTableCoversTheHeaderByteForByteInOrder) {
    std::size_t next = 0;
    for (const TRawField& field : kRawFields) {
        // Each field has to begin where the one before it ended, so a gap, an overlap or a swapped
        // pair fails here.
        EXPECT_EQ(field.Offset, next) << field.Name;
        // A FITS keyword has at most 8 characters; the field at offset 132 must leave one of them
        // free.
        EXPECT_LE(std::string(field.Keyword).size(), field.Offset == 132 ? 7u : 8u) << field.Name;
        next = field.Offset + field.Size;
    }
    // The last field has to end exactly at the end of the header, otherwise trailing bytes would
    // be left out of the table.
    EXPECT_EQ(next, korimo::kOESHeaderSize);
}

}  // namespace
