/*
 * Formats numbers with std::to_chars, which knows no locale, and bytes as hexadecimal digits. The
 * RoundTripText pair builds on ShortestText and passes its result through AsReal; FixedText goes
 * to ToChars directly, and BitsText ends in HexText.
 */
#include "export/number_texts.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <utility>

namespace korimo::exporter {

namespace {
// A text longer than 64 characters comes back empty: 1e70 with two decimals would need 74.
template <typename T, typename... Format>
std::string ToChars(T x, Format... format) {
    std::array<char, 64> buffer;
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format...);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}
}  // namespace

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
    // "1e+20" becomes "1E+20" and gains no ".0", as the exponent already marks it as real. "nan"
    // has neither mark and would gain one, so only finite values belong here.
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
    // Plays the reader that goes through double: rounding twice can end at a neighbouring float.
    // The bits are compared, so that -0.0 does not pass for 0.0.
    double read = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    const bool exact =
        error == std::errc() && end == text.data() + text.size() &&
        std::bit_cast<std::uint32_t>(static_cast<float>(read)) == std::bit_cast<std::uint32_t>(x);
    // Widening is exact, so the double's text leads back to x by either way of reading.
    if (!exact) text = ShortestText(static_cast<double>(x));
    return AsReal(std::move(text));
}

std::string RoundTripText(double x) {
    return AsReal(ShortestText(x));
}

std::string FixedText(double x, int decimals) {
    // With two decimals -0.004 gives "-0.00" and loses its sign, while -0.01 keeps it for its 1.
    std::string text = ToChars(x, std::chars_format::fixed, decimals);
    // A value that rounds to zero is written without a sign.
    if (text.starts_with('-') && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string BitsText(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    // Shifts instead of a copy of the memory make the order independent of the host's.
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

}  // namespace korimo::exporter
