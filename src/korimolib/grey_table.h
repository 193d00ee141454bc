// The grey lookup table: one grey index per sample value, a linear ramp from the low cut to the
// high cut. The slope is an extended division rounded to 40 significant bits, and each entry's
// quotient likewise; both roundings are part of the result (they leave some entries one short
// of the exact ramp).
#pragma once

#include <array>
#include <cstdint>

namespace korimo {

inline constexpr std::size_t kGreyTableSize = 32767;  // one entry per sample value 0..32766
using TGreyTable = std::array<std::int16_t, kGreyTableSize>;

// Fills all 32767 entries. Low may be greater than High (a falling ramp) or equal to it.
// Top equal to Bottom, which the program never passes, raises EZeroDivide (or EInvalidOp when
// Low also equals High).
void BuildGreyTable(TGreyTable& Table, std::int16_t Low, std::int16_t High, std::int16_t Bottom,
                    std::int16_t Top);

}  // namespace korimo
