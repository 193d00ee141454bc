// Number-to-text conversions: the windows' texts (whole numbers, fixed-point numbers rounded half
// up, the general floating-point text of the header dialog) and the texts of the files Korimo
// writes (the shortest texts that read back exactly, fixed-point numbers rounded half to even,
// bits and bytes in hexadecimal). The texts hold only ASCII characters (and the given decimal
// separator), so they are valid Windows-1252 texts as they stand.
#pragma once

#include <cstddef>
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

// x with at most `digits` significant digits (1 to 17), in fixed form where its exponent lies
// from -4 to digits - 1 and in exponent form otherwise, trailing zeros dropped (C's "%.*g":
// "0.0123", "1234.5", "1.5e+20"); `decimalSeparator` stands for the decimal point. Not-finite
// values give "INF", "-INF" or "NAN"; a caller that shows them otherwise tests them first.
std::string FormatSignificant(double x, int digits, char decimalSeparator);

// The texts of the files Korimo writes (FITS, the catalogue), and of the values decoded for them:
// always "." as the decimal point, whatever the locale.

// The shortest decimal text that reads back as exactly x (std::to_chars): "-25.3", "1e-05",
// "nan", "inf", "-inf".
std::string ShortestText(float x);
std::string ShortestText(double x);

// A finite float as a text that reads back as exactly x both when it is read as a float and when
// it is read as a double and then rounded to a float (as FITS readers, astropy and JSON parsers
// do): the shortest text of the float where that holds, else the shortest text of the float
// widened to a double. The text always reads as a real number, never as an integer: a whole
// value ends in ".0" ("1000.0", "-0.0"), and an exponent is written with a capital E, as FITS
// wants it ("3.4028235E+38", "1E-45").
std::string RoundTripText(float x);
// A finite double as its shortest text that reads back exactly, in the same real-number form
// ("83.0", "-0.0", "1.5E-07").
std::string RoundTripText(double x);

// The text of a value that is no finite number: "nan" for every NaN (whatever its sign and
// payload), "inf" and "-inf"; nullptr for a finite value. JSON, which has no such numbers, holds
// these texts as strings.
const char* NotFiniteText(double x);

// x rounded to `digits` significant digits (1..17), as printf's %g writes it, for texts that a
// person reads rather than a program: fixed form where the exponent is from -4 to digits - 1,
// trailing zeros dropped ("1000.029", "42", "1.5e-07", "3.402823e+38"); "nan", "inf", "-inf".
std::string SignificantText(double x, int digits);

// x in fixed-point notation with the given number of decimals ("51583.87855324"), its exact value
// rounded to the nearest, a tie to an even last digit (as std::to_chars rounds: 0.125 with 2
// decimals is 0.12, where FormatFixed gives 0.13); a value that rounds to zero has no "-".
std::string FixedTextHalfEven(double x, int decimals);

// The 32 bits of a float as 8 upper-case hexadecimal digits, the most significant first
// ("7FC00000" for the quiet NaN), so that a NaN's sign and payload are kept.
std::string BitsText(float x);

// The bytes as upper-case hexadecimal digits, two per byte.
std::string HexText(const std::uint8_t* bytes, std::size_t count);

}  // namespace korimo::rtl
