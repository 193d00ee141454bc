#include "rtl/number_text.h"

#include <locale.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace korimo::rtl {

namespace {

// The C library's number printing in the "C" locale for the lifetime of the object, whatever
// locale the program runs under (a GUI sets the user's one), so the digits are always parsed
// with "." as the point.
class TClassicNumbers {
public:
    TClassicNumbers() : previous_(uselocale(Classic())) {}
    ~TClassicNumbers() { uselocale(previous_); }
    TClassicNumbers(const TClassicNumbers&) = delete;
    TClassicNumbers& operator=(const TClassicNumbers&) = delete;

private:
    static locale_t Classic() {
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return classic;
    }
    locale_t previous_;
};

// Adds one to the decimal digit string `digits` in place; returns true when the carry runs out
// of the leftmost digit (all digits were 9 and are now 0).
bool IncrementDigits(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            *it = static_cast<char>(*it + 1);
            return false;
        }
        *it = '0';
    }
    return true;
}

// The exact decimal expansion of the finite, non-negative `magnitude`, as "digits.digits" with at
// least one digit on each side.
std::string ExactDecimal(long double magnitude) {
    // magnitude = m * 2^(e - 64) with a 64-bit m, so it has at most max(0, 64 - e) binary and
    // therefore as many decimal digits after the point; printing that many is exact.
    int exponent = 0;
    if (magnitude != 0) std::frexp(magnitude, &exponent);
    const int precision = std::max(1, 64 - exponent);
    // At most 4933 whole digits (the largest long double), the point, the decimals and the NUL.
    std::string text(static_cast<std::size_t>(precision) + 4936, '\0');
    const TClassicNumbers classic;
    const int length = std::snprintf(text.data(), text.size(), "%.*Lf", precision, magnitude);
    text.resize(static_cast<std::size_t>(std::max(0, length)));
    return text;
}

}  // namespace

std::string FormatInt(std::int64_t n) {
    return std::to_string(n);
}

std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string FormatFixed(long double x, int width, int decimals) {
    if (std::isnan(x)) return PadLeft("NAN", width);
    if (std::isinf(x)) return PadLeft(x < 0 ? "-INF" : "INF", width);
    const std::size_t kept = static_cast<std::size_t>(std::max(0, decimals));

    const std::string exact = ExactDecimal(std::fabs(x));
    const std::size_t point = exact.find('.');
    std::string whole = exact.substr(0, point);
    std::string fraction = exact.substr(point + 1);

    bool roundUp = false;
    if (fraction.size() > kept) {
        roundUp = fraction[kept] >= '5';
        fraction.resize(kept);
    } else {
        fraction.append(kept - fraction.size(), '0');
    }
    if (roundUp && IncrementDigits(fraction) && IncrementDigits(whole)) whole.insert(0, 1, '1');

    std::string text = std::signbit(x) ? "-" : "";
    text += whole;
    if (kept > 0) {
        text += '.';
        text += fraction;
    }
    return PadLeft(std::move(text), width);
}

std::string FormatGeneral(long double x, char decimalSeparator) {
    if (x == 0) return "0";
    if (std::isinf(x)) return "INF";
    if (std::isnan(x)) return "NAN";

    // 18 significant digits, rounded to the nearest: "d.ddddddddddddddddde<exponent>".
    char buffer[64];
    {
        const TClassicNumbers classic;
        std::snprintf(buffer, sizeof buffer, "%.17Le", std::fabs(x));
    }
    std::string digits(1, buffer[0]);
    digits.append(buffer + 2, 17);
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;  // magnitude = 0.d1d2... * 10^E

    // Down to 15 digits: a 16th digit of 5 or more rounds the 15th up.
    const bool roundUp = digits[15] >= '5';
    digits.resize(15);
    if (roundUp && IncrementDigits(digits)) {
        digits[0] = '1';  // 999...9 became 000...0: it is 1 with the next exponent
        ++exponent;
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int count = static_cast<int>(digits.size());

    std::string text = std::signbit(x) ? "-" : "";
    if (exponent >= -3 && exponent <= 15) {
        if (exponent > 0) {
            if (count <= exponent) {
                text += digits;
                text.append(static_cast<std::size_t>(exponent - count), '0');
            } else {
                text.append(digits, 0, static_cast<std::size_t>(exponent));
                text += decimalSeparator;
                text.append(digits, static_cast<std::size_t>(exponent));
            }
        } else {
            text += '0';
            text += decimalSeparator;
            text.append(static_cast<std::size_t>(-exponent), '0');
            text += digits;
        }
    } else {
        text += digits[0];
        if (count > 1) {
            text += decimalSeparator;
            text.append(digits, 1);
        }
        text += 'E';
        text += std::to_string(exponent - 1);
    }
    return text;
}

namespace {
template <typename T, typename... Format>
std::string ToChars(T x, Format... format) {
    std::array<char, 64> buffer;
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format...);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

// printf's "%.*g" in the C locale, which is what std::to_chars with a precision writes.
std::string GeneralText(double x, int digits) {
    return ToChars(x, std::chars_format::general, digits);
}

}  // namespace

std::string FormatSignificant(double x, int digits, char decimalSeparator) {
    if (std::isnan(x)) return "NAN";
    if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
    std::string text = GeneralText(x, std::clamp(digits, 1, 17));
    std::replace(text.begin(), text.end(), '.', decimalSeparator);
    return text;
}

std::string ShortestText(float x) {
    return ToChars(x);
}

std::string ShortestText(double x) {
    return ToChars(x);
}

namespace {
// The shortest text in the form of a real number: a capital E, and ".0" behind a whole number,
// which a reader would otherwise take as an integer ("-0" as the integer 0).
std::string AsReal(std::string text) {
    bool real = false;
    for (char& c : text) {
        if (c == 'e') c = 'E';
        if (c == 'E' || c == '.') real = true;
    }
    if (!real) text += ".0";
    return text;
}
}  // namespace

std::string RoundTripText(float x) {
    std::string text = ShortestText(x);
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    const bool exact =
        error == std::errc() && end == text.data() + text.size() &&
        std::bit_cast<std::uint32_t>(static_cast<float>(read)) == std::bit_cast<std::uint32_t>(x);
    if (!exact) text = ShortestText(static_cast<double>(x));
    return AsReal(std::move(text));
}

std::string RoundTripText(double x) {
    return AsReal(ShortestText(x));
}

const char* NotFiniteText(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    return nullptr;
}

std::string SignificantText(double x, int digits) {
    if (digits < 1 || digits > 17) throw std::logic_error("SignificantText: 1 to 17 digits");
    if (const char* text = NotFiniteText(x)) return text;
    return GeneralText(x, digits);
}

std::string FixedTextHalfEven(double x, int decimals) {
    std::string text = ToChars(x, std::chars_format::fixed, decimals);
    // A value that rounds to zero is written without a sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string BitsText(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const std::uint8_t bigEndian[4] = {
        static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
        static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    return HexText(bigEndian, 4);
}

std::string HexText(const std::uint8_t* bytes, std::size_t count) {
    constexpr const char* kDigits = "0123456789ABCDEF";
    std::string text(2 * count, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0xF];
    }
    return text;
}

}  // namespace korimo::rtl
