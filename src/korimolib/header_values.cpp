/*
 * Turns raw header numbers into dates, angles and physical values, checking the range of each
 * before converting it. A failed check yields a text that quotes the offending number, and the
 * remaining fields are still decoded. Longitude depends on another field: its sign is found by
 * computing the sidereal time at the decoded start, so the start has to come first. Sexagesimal
 * texts are made from counts already rounded to whole units, so a seconds part never shows 60.
 */
#include "korimolib/header_values.h"

#include <cmath>

#include "korimolib/sky_time.h"
#include "rtl/number_text.h"

namespace korimo {

namespace {

constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2099;

// Two digits of a sexagesimal part, with a leading zero.
std::string TwoDigits(std::int64_t n) {
    // Only the last two decimal digits of n are kept, and n must not be negative, or the
    // characters would fall outside '0' to '9'.
    return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// A count of 1/scale units split as "AA BB CC.ddd": two whole parts of 60 and the rest with
// `decimals` digits (scale = 10^decimals).
std::string Sexagesimal(std::int64_t units, std::int64_t scale, int decimals) {
    // 45296789 units at scale 1000 give 45296 whole seconds and the rest 789, hence "12 34
    // 56.789".
    const std::int64_t whole = units / scale;
    std::string fraction = std::to_string(units % scale);
    // Restores the leading zeros that to_string drops: a rest of 7 with three decimals becomes
    // "007". The rest is below 10^decimals, so the subtraction cannot wrap around.
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    return TwoDigits(whole / 3600) + " " + TwoDigits(whole / 60 % 60) + " " +
           TwoDigits(whole % 60) + "." + fraction;
}

template <typename T>
TDecoded<T> Missing(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

bool Within(float v, long double lo, long double hi) {
    // Both bounds are inclusive. The finite test still matters when hi is INFINITY, as for the
    // exposure length, where an infinite value would otherwise pass.
    return std::isfinite(v) && v >= lo && v <= hi;
}

TDecoded<TObservationStart> DecodeStart(const TOESHeader& header) {
    const float date = header.YeMoDa;
    // Below 2^24 a float holds every whole number, so the split parts are exact.
    if (!Within(date, 0, 0x1p24L)) {
        return Missing<TObservationStart>("YeMoDa " + rtl::ShortestText(date) +
                                          " is no packed date");
    }
    // The range check above keeps every part within 32 bits, so SplitDate does not raise here. The
    // year can reach 32768, which fits 16 bits only when read as unsigned.
    const TDateParts parts = SplitDate(date, THeldAs::Unsigned);
    TObservationStart start;
    start.Year = parts.Year.Unsigned();
    start.Month = parts.Month.Unsigned();
    start.Day = parts.Day.Unsigned();
    // A zero date field unpacks to year 0 and is refused here by the year range.
    if (start.Year < kFirstYear || start.Year > kLastYear ||
        !IsCalendarDate(start.Year, start.Month, start.Day)) {
        return Missing<TObservationStart>(
            "YeMoDa " + rtl::ShortestText(date) + " gives year " + std::to_string(start.Year) +
            ", month " + std::to_string(start.Month) + ", day " + std::to_string(start.Day) +
            ": no date from " + std::to_string(kFirstYear) + " to " + std::to_string(kLastYear));
    }
    const float time = header.HoMiSe;
    // The upper bound is exclusive, because 86400 s would already be 0h of the next day.
    if (!std::isfinite(time) || time < 0 || time >= 86400) {
        return Missing<TObservationStart>("HoMiSe " + rtl::ShortestText(time) +
                                          " is no time of day (0 to 86400 s)");
    }
    // The largest float below 86400 is 86399.992, so the rounded count stays within the day.
    start.Milliseconds = std::llround(static_cast<long double>(time) * 1000);
    return {start, {}};
}

// Finds the sign convention of the stored longitude by trying both: each sign gives a local
// sidereal time for the start of the exposure, and the one that matches StarTime within
// kSiderealTolerance wins. Without a usable start or StarTime there is no longitude, even if the
// stored number is in range.
TDecoded<TSiteLongitude> DecodeLongitude(const TOESHeader& header,
                                         const TDecoded<TObservationStart>& start) {
    const float stored = header.Longitude;
    const float starTime = header.StarTime;
    if (!Within(stored, -648000, 648000)) {
        return Missing<TSiteLongitude>("Longitude " + rtl::ShortestText(stored) +
                                       " arcsec is outside -180..180 deg");
    }
    // Must precede the dereference of start.Value below.
    if (!start.Value) {
        return Missing<TSiteLongitude>("no time of exposure to check Longitude against StarTime");
    }
    if (!std::isfinite(starTime) || starTime < 0 || starTime >= 86400) {
        return Missing<TSiteLongitude>("StarTime " + rtl::ShortestText(starTime) +
                                       " is no sidereal time (0 to 86400 s)");
    }
    const TObservationStart& at = *start.Value;
    const long double degrees = static_cast<long double>(stored) / 3600;
    const auto differenceFor = [&](long double eastDegrees) {
        const long double lst = LocalSiderealSeconds(
            at.Day0Mjd(), static_cast<long double>(at.Milliseconds) / 1000, eastDegrees);
        return TimeOfDayDifference(lst, starTime);
    };
    // Both differences are computed before deciding, since the refusal text quotes both and the
    // choice between two agreeing signs compares them.
    const long double asEast = differenceFor(degrees);
    const long double asWest = differenceFor(-degrees);
    const bool eastAgrees = std::fabs(asEast) <= kSiderealTolerance;
    const bool westAgrees = std::fabs(asWest) <= kSiderealTolerance;
    if (!eastAgrees && !westAgrees) {
        return Missing<TSiteLongitude>(
            "StarTime agrees with neither sign of Longitude (local sidereal time minus StarTime " +
            rtl::FixedTextHalfEven(static_cast<double>(asEast), 1) + " s east positive, " +
            rtl::FixedTextHalfEven(static_cast<double>(asWest), 1) + " s west positive)");
    }
    // Both agree only within a few arc-minutes of Greenwich; the closer sign is taken.
    const bool west = !eastAgrees || (westAgrees && std::fabs(asWest) < std::fabs(asEast));
    TSiteLongitude site;
    site.StoredWestPositive = west;
    // A stored -36000 arcsec is -10 degrees; if it proves to be west positive, the result is +10
    // degrees east.
    site.EastDegrees = static_cast<double>(west ? -degrees : degrees);
    site.BothSignsAgree = eastAgrees && westAgrees;
    site.Difference = static_cast<double>(west ? asWest : asEast);
    return {site, {}};
}

}  // namespace

// The spaces at positions 2 and 5 of the time text become colons, while the date part relies on
// DecodeStart for a year of four digits, as to_string does not pad it.
std::string TObservationStart::IsoText() const {
    return std::to_string(Year) + "-" + TwoDigits(Month) + "-" + TwoDigits(Day) + "T" +
           Sexagesimal(Milliseconds, 1000, 3).replace(2, 1, ":").replace(5, 1, ":");
}

std::int64_t TObservationStart::Day0Mjd() const {
    return ModifiedJulianDay(Year, Month, Day);
}

// The day number and the fraction of the day are added in long double, so that the large whole
// part costs the fraction as little precision as possible.
long double TObservationStart::Mjd() const {
    return static_cast<long double>(Day0Mjd()) +
           static_cast<long double>(Milliseconds) / (kSecondsPerDay * 1000);
}

THeaderValues DecodeHeader(const TOESHeader& header) {
    THeaderValues values;
    values.Start = DecodeStart(header);

    if (Within(header.Integration, 0, INFINITY)) {
        values.Exposure = {header.Integration, {}};
    } else {
        values.Exposure = Missing<float>("Integration " + rtl::ShortestText(header.Integration) +
                                         " s is no length");
    }

    if (Within(header.Temperature, -273.15L, 100)) {
        values.Temperature = {header.Temperature, {}};
    } else {
        values.Temperature = Missing<float>("Temperature " + rtl::ShortestText(header.Temperature) +
                                            " deg C is outside -273.15..100");
    }

    const float rektas = header.Rektas;
    // Within is not used because 86400 s, a full turn, has to be excluded.
    if (std::isfinite(rektas) && rektas >= 0 && rektas < 86400) {
        const std::int64_t ms = std::llround(static_cast<long double>(rektas) * 1000);
        // 240 seconds of time make one degree: 43200 s gives 180 degrees and the text "12 00
        // 00.000". The degrees come from the unrounded value.
        values.RightAscension = {TAngle{static_cast<double>(static_cast<long double>(rektas) / 240),
                                        Sexagesimal(ms, 1000, 3)},
                                 {}};
    } else {
        values.RightAscension =
            Missing<TAngle>("Rektas " + rtl::ShortestText(rektas) + " s is outside 0..86400");
    }

    const float deklin = header.Deklin;
    if (Within(deklin, -324000, 324000)) {
        // The magnitude is split and the sign put in front, because a negative count would spoil
        // the digits and a whole part of 0 could not carry a sign: -1800 arcsec becomes "-00 30
        // 00.00".
        const std::int64_t centi = std::llround(std::fabs(static_cast<long double>(deklin)) * 100);
        values.Declination = {TAngle{static_cast<double>(static_cast<long double>(deklin) / 3600),
                                     (deklin < 0 ? "-" : "+") + Sexagesimal(centi, 100, 2)},
                              {}};
    } else {
        values.Declination = Missing<TAngle>("Deklin " + rtl::ShortestText(deklin) +
                                             " arcsec is outside -90..90 deg");
    }

    if (Within(header.Latitude, -324000, 324000)) {
        values.Latitude = {static_cast<double>(static_cast<long double>(header.Latitude) / 3600),
                           {}};
    } else {
        values.Latitude = Missing<double>("Latitude " + rtl::ShortestText(header.Latitude) +
                                          " arcsec is outside -90..90 deg");
    }

    // Reads the result stored in values.Start, so it must stay after DecodeStart.
    values.Longitude = DecodeLongitude(header, values.Start);
    return values;
}

}  // namespace korimo
