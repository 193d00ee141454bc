#include "rtl/extended.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "rtl/errors.h"

namespace korimo::rtl {

namespace {
// Round40 for the values whose exponent field is 0 or all ones: zero and infinities and
// not-a-numbers stay as they are; a denormal is rounded through frexp, where the scaled fraction
// has 24 bits below the point, so adding one half is exact.
long double RoundSmall40(long double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    const long double kept = std::floor(std::ldexp(fraction, 40) + 0.5L);
    const long double magnitude = std::ldexp(kept, exponent - 40);
    return std::signbit(x) ? -magnitude : magnitude;
}
}  // namespace

std::int32_t Trunc(long double x) {
    if (!TruncFits(x)) RaiseInvalidOp();
    return static_cast<std::int32_t>(x);
}

long double Round40(long double x) {
    // The extended format holds a 64-bit significand with an explicit leading bit, then 15 bits
    // of exponent and the sign. For a normal number, adding half of the 24 dropped bits and
    // clearing them rounds half up in magnitude; a carry out of the top makes the significand
    // 1.0 with the next exponent (the largest exponent then becomes the infinity's).
    std::uint64_t significand = 0;
    std::uint16_t signAndExponent = 0;
    std::memcpy(&significand, &x, sizeof significand);
    std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&x) + 8, sizeof signAndExponent);
    const unsigned exponent = signAndExponent & 0x7FFFu;
    if (exponent == 0 || exponent == 0x7FFF) return RoundSmall40(x);  // zero, denormal, inf, NaN

    constexpr std::uint64_t kDropped = (std::uint64_t{1} << 24) - 1;
    std::uint64_t rounded = significand + (std::uint64_t{1} << 23);
    if (rounded < significand) {
        rounded = std::uint64_t{1} << 63;
        ++signAndExponent;
    }
    rounded &= ~kDropped;
    long double result = 0;
    std::memcpy(&result, &rounded, sizeof rounded);
    std::memcpy(reinterpret_cast<char*>(&result) + 8, &signAndExponent, sizeof signAndExponent);
    return result;
}

bool IsSignallingNaN(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const bool allOnesExponent = (bits & 0x7F800000u) == 0x7F800000u;
    const bool hasFraction = (bits & 0x007FFFFFu) != 0;
    const bool quietBit = (bits & 0x00400000u) != 0;
    return allOnesExponent && hasFraction && !quietBit;
}

}  // namespace korimo::rtl
