// Extended-precision helpers. `long double` is the x87 80-bit format (64-bit significand) with
// g++ on x86-64, the format in which the system does its floating-point work.
#pragma once

#include <cstdint>
#include <limits>

namespace korimo::rtl {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format");

// Cuts x toward zero to a 32-bit signed integer. A not-a-number, an infinity or a value outside
// the 32-bit range raises EInvalidOp.
std::int32_t Trunc(long double x);

// Whether Trunc(x) gives a value: every x strictly between -2^31 - 1 and 2^31 cuts to one in the
// 32-bit range.
inline bool TruncFits(long double x) {
    return x > -2147483649.0L && x < 2147483648.0L;
}

// The low 16 bits of n, as held by a 16-bit integer.
inline std::uint16_t Low16(std::int32_t n) {
    return static_cast<std::uint16_t>(n);
}

// Rounds x to 40 significant bits: when the highest dropped bit is 1 the kept part is rounded up
// in magnitude, otherwise the dropped bits are discarded. Zero, infinities and not-a-numbers are
// returned unchanged.
long double Round40(long double x);

// True when the 4-byte float with these bits is a signalling not-a-number.
bool IsSignallingNaN(float x);

}  // namespace korimo::rtl
