#include "korimolib/sky_time.h"

#include <cmath>

namespace korimo {

namespace {
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long double Wrap(long double seconds) {
    long double wrapped = std::fmod(seconds, kSecondsPerDay);
    if (wrapped < 0) wrapped += kSecondsPerDay;
    return wrapped >= kSecondsPerDay ? 0 : wrapped;
}
}  // namespace

std::int64_t ModifiedJulianDay(int year, int month, int day) {
    // Days since 1970-01-01 of a proleptic Gregorian date, counting in eras of 400 years
    // (146097 days) from a year that begins in March, so that February 29 is the year's last day.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const std::int64_t daysSince1970 = era * 146097 + dayOfEra - 719468;
    return daysSince1970 + 40587;  // 1970-01-01 is MJD 40587
}

bool IsCalendarDate(int year, int month, int day) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    const int days = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= days;
}

long double GreenwichSiderealSeconds(std::int64_t mjd, long double secondsOfDay) {
    // Julian centuries of UT from J2000.0 to 0h of the day.
    const long double t = (static_cast<long double>(mjd) - 51544.5L) / 36525.0L;
    const long double atMidnight =
        24110.54841L + t * (8640184.812866L + t * (0.093104L - t * 6.2e-6L));
    return Wrap(atMidnight + 1.00273790935L * secondsOfDay);
}

long double LocalSiderealSeconds(std::int64_t mjd, long double secondsOfDay,
                                 long double eastDegrees) {
    return Wrap(GreenwichSiderealSeconds(mjd, secondsOfDay) + eastDegrees * 240.0L);
}

long double TimeOfDayDifference(long double a, long double b) {
    long double d = std::fmod(a - b, kSecondsPerDay);
    if (d > kSecondsPerDay / 2) d -= kSecondsPerDay;
    if (d <= -kSecondsPerDay / 2) d += kSecondsPerDay;
    return d;
}

}  // namespace korimo
