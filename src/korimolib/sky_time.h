// Calendar and sidereal time for the decoded header values and the demo files: the Modified Julian
// Date of a Gregorian calendar date, and Greenwich and local mean sidereal time.
#pragma once

#include <cstdint>

namespace korimo {

inline constexpr long double kSecondsPerDay = 86400.0L;

// The Modified Julian Date of 0h on the given day of the proleptic Gregorian calendar
// (2000-01-01 gives 51544). month 1..12, day 1..31.
std::int64_t ModifiedJulianDay(int year, int month, int day);

// Whether year-month-day is a day of the Gregorian calendar.
bool IsCalendarDate(int year, int month, int day);

// Greenwich mean sidereal time in seconds of sidereal time, 0 <= result < 86400, at
// secondsOfDay (UT) on the day mjd, by the IAU 1982 expression.
long double GreenwichSiderealSeconds(std::int64_t mjd, long double secondsOfDay);

// The local mean sidereal time in seconds, 0 <= result < 86400, at a site eastDegrees east of
// Greenwich (west negative).
long double LocalSiderealSeconds(std::int64_t mjd, long double secondsOfDay,
                                 long double eastDegrees);

// a - b reduced to -43200 < result <= 43200: the difference of two times of day.
long double TimeOfDayDifference(long double a, long double b);

}  // namespace korimo
