#include "korimolib/display_range.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "korimolib/oes_reader.h"
#include "rtl/errors.h"

namespace korimo {

void FindDisplayRange(rtl::TMemoryStream& Samples, std::int16_t Rows, std::int16_t Columns,
                      std::int16_t& Low, std::int16_t& High) {
    // One bin per 16-bit pattern, so a sample outside 0..SampleMax cannot count outside the
    // array; such a sample is reported after the pass.
    std::array<std::uint32_t, 65536> bins{};
    Samples.SetPosition(0);
    const std::int64_t count =
        (Rows > 0 && Columns > 0) ? std::int64_t{Rows} * std::int64_t{Columns} : 0;
    if (Samples.Size() < count * 2) {
        Samples.SetPosition(Samples.Size() - Samples.Size() % 2);
        rtl::RaiseStreamRead();
    }

    const std::uint8_t* bytes = Samples.Data();
    std::int16_t smallest = SampleMax;
    std::int16_t largest = 0;
    for (std::int64_t i = 0; i < count; ++i) {
        std::int16_t v;
        std::memcpy(&v, bytes + 2 * i, 2);
        ++bins[static_cast<std::uint16_t>(v)];
        smallest = std::min(smallest, v);
        largest = std::max(largest, v);
    }
    Samples.SetPosition(count * 2);
    if (smallest < 0 || largest > SampleMax) rtl::RaiseStreamRead();

    const std::int64_t n = count;
    std::int16_t low = smallest;
    std::int16_t high = largest;
    bool lowFixed = false;
    bool highFixed = false;
    std::int64_t total = 0;
    for (int v = std::min(smallest, largest); v <= std::max(smallest, largest); ++v) {
        total += bins[static_cast<std::size_t>(v)];
        if (!lowFixed && 100 * total > n) {
            low = static_cast<std::int16_t>(v);
            lowFixed = true;
        }
        if (!highFixed && 100 * total > 99 * n) {
            high = static_cast<std::int16_t>(v);
            highFixed = true;
            break;  // the low cut is fixed at this bin or before
        }
    }
    Low = low;
    High = high;
}

}  // namespace korimo
