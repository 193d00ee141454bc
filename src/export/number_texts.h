// Number texts of the exporters: always "." as the decimal point, whatever the locale, and for
// 4-byte floats the shortest text that reads back as the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korimo::exporter {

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

// x in fixed-point notation with the given number of decimals ("51583.87855324"); a value that
// rounds to zero has no "-".
std::string FixedText(double x, int decimals);

// The 32 bits of a float as 8 upper-case hexadecimal digits, the most significant first
// ("7FC00000" for the quiet NaN), so that a NaN's sign and payload are kept.
std::string BitsText(float x);

// The bytes as upper-case hexadecimal digits, two per byte.
std::string HexText(const std::uint8_t* bytes, std::size_t count);

}  // namespace korimo::exporter
