/*
 * Spreads the grey indices from Bottom to Top over the samples between the two cuts. Samples
 * beyond a cut take an end value directly, so the ramp sees only distances from 0 to d.
 */
#include "korimolib/grey_table.h"

#include <cstdlib>

#include "rtl/errors.h"
#include "rtl/extended.h"

namespace korimo {

void BuildGreyTable(TGreyTable& Table, std::int16_t Low, std::int16_t High, std::int16_t Bottom,
                    std::int16_t Top) {
    const int d = std::abs(High - Low);
    const int g = Top - Bottom;
    if (g == 0) {
        if (d == 0) rtl::RaiseInvalidOp();
        rtl::RaiseZeroDivide();
    }
    long double slope = rtl::Round40(static_cast<long double>(d) / static_cast<long double>(g));
    // Equal cuts give slope 0, which ramp cannot divide by; only the entry at Low then uses it and
    // gets Bottom.
    if (slope == 0) slope = 1;

    // The entry for a value at distance k from Low along the ramp.
    const auto ramp = [&](int k) {
        // With slope 2 and Bottom 0, distance 51 gives 25.5 and the entry 25.
        const long double q = rtl::Round40(static_cast<long double>(k) / slope);
        return static_cast<std::int16_t>(Bottom + rtl::Trunc(q));
    };
    const int last = static_cast<int>(kGreyTableSize) - 1;
    for (int i = 0; i <= last; ++i) {
        std::int16_t entry;
        if (Low < High) {
            entry = i < Low ? Bottom : (i > High ? Top : ramp(i - Low));
        } else {
            entry = i > Low ? Bottom : (i < High ? Top : ramp(Low - i));
        }
        Table[static_cast<std::size_t>(i)] = entry;
    }
}

}  // namespace korimo
