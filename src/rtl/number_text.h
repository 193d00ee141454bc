// Number-to-text conversions of the run-time layer: whole numbers, fixed-point numbers and the
// general floating-point text of the header dialog. The texts hold only ASCII characters (and
// the given decimal separator), so they are valid Windows-1252 texts as they stand.
#pragma once

#include <cstdint>
#include <string>

namespace korimo::rtl {

// The decimal digits of n, "-" before a negative value; no leading zeros, no group separators,
// no padding.
std::string FormatInt(std::int64_t n);

// text filled with blanks on the left to at least `width` characters; never cut.
std::string PadLeft(std::string text, int width);

// x in fixed-point notation with exactly `decimals` decimals (none and no point for 0; a negative
// count counts as 0). The exact decimal value of x is rounded half up in magnitude: a following
// digit of 5 or more rounds the last kept digit up (0.25 with 1 decimal is 0.3, 0.125 with 2 is
// 0.13). The point is always "."; "-" stands before the digits whenever the sign bit of x is
// set, so -0.0 gives -0.0 and a negative value that rounds to zero keeps its "-". The text is
// filled with blanks on the left to at least `width` characters and never cut.
// Not-finite values give "INF", "-INF" or "NAN" (a not-a-number of either sign), padded the same
// way.
std::string FormatFixed(long double x, int width, int decimals);

// The general floating-point text with at most 15 significant digits:
// - zero of either sign gives "0", an infinity of either sign "INF", a not-a-number "NAN";
// - otherwise x is rounded to 18 significant digits (to the nearest), then to 15 (a 16th digit
//   of 5 or more rounds up), and trailing zeros are dropped; with the magnitude written as
//   0.d1...dn times 10 to the power E, a value with E from -3 to 15 is written in fixed form
//   ("2451545.25", "0.000123", "-30") and any other in exponent form with the exponent E - 1
//   ("1E-5", "3.39999995214436E38", "-1.5E20").
// `decimalSeparator` stands for the decimal point in both forms.
// A signalling not-a-number is not told apart here; a caller that must fail on it checks the
// stored value before widening it.
std::string FormatGeneral(long double x, char decimalSeparator);

}  // namespace korimo::rtl
