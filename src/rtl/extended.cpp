#include "rtl/extended.h"

#include <bit>
#include <cmath>

#include "rtl/errors.h"

namespace rtl {

std::int32_t Trunc(long double x) {
    // Every x strictly between -2^31 - 1 and 2^31 cuts to a value in the 32-bit range.
    if (!(x > -2147483649.0L && x < 2147483648.0L)) RaiseInvalidOp();
    return static_cast<std::int32_t>(x);
}

long double Round40(long double x) {
    if (x == 0 || !std::isfinite(x)) return x;
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x), &exponent);  // in [0.5, 1)
    // fraction * 2^40 lies in [2^39, 2^40) and has 24 bits below the point, so adding one half
    // is exact and floor keeps the 40 leading bits rounded half up in magnitude.
    const long double kept = std::floor(std::ldexp(fraction, 40) + 0.5L);
    const long double magnitude = std::ldexp(kept, exponent - 40);
    return std::signbit(x) ? -magnitude : magnitude;
}

bool IsSignallingNaN(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    const bool allOnesExponent = (bits & 0x7F800000u) == 0x7F800000u;
    const bool hasFraction = (bits & 0x007FFFFFu) != 0;
    const bool quietBit = (bits & 0x00400000u) != 0;
    return allOnesExponent && hasFraction && !quietBit;
}

}  // namespace rtl
