#include "korimolib/display_range.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "korimolib/oes_reader.h"
#include "rtl/errors.h"

namespace korimo {

bool TSampleCounts::Count(const std::uint8_t* Samples, std::int64_t count) {
    std::uint64_t sign = 0;
    std::int64_t i = 0;
    std::uint32_t* bins = bins_.data();
    for (; i + 4 <= count; i += 4) {
        // Four samples per load, counted one after the other.
        std::uint64_t four;
        std::memcpy(&four, Samples + 2 * i, 8);
        sign |= four;
        ++bins[four & 0x7FFF];
        ++bins[(four >> 16) & 0x7FFF];
        ++bins[(four >> 32) & 0x7FFF];
        ++bins[(four >> 48) & 0x7FFF];
    }
    for (; i < count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, Samples + 2 * i, 2);
        sign |= v;
        ++bins[v & 0x7FFF];
    }
    total_ += count;
    // A sample outside, which no reader writes, is either negative (bit 15) or lands in the last
    // bin.
    return (sign & 0x8000800080008000ull) == 0 && bins_[32767] == 0;
}

void TSampleCounts::Cuts(std::int16_t& Low, std::int16_t& High) const {
    // The smallest and the largest sample are the first and the last bin in use.
    std::int16_t smallest = SampleMax;
    std::int16_t largest = 0;
    if (total_ > 0) {
        int first = 0;
        while (bins_[static_cast<std::size_t>(first)] == 0) ++first;
        int last = SampleMax;
        while (bins_[static_cast<std::size_t>(last)] == 0) --last;
        smallest = static_cast<std::int16_t>(first);
        largest = static_cast<std::int16_t>(last);
    }

    const std::int64_t n = total_;
    std::int16_t low = smallest;
    std::int16_t high = largest;
    bool lowFixed = false;
    bool highFixed = false;
    std::int64_t total = 0;
    for (int v = std::min(smallest, largest); v <= std::max(smallest, largest); ++v) {
        total += bins_[static_cast<std::size_t>(v)];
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

namespace {

// The number of samples of Rows x Columns, after checking that Samples holds them; a stream that
// is too short raises EStreamReadError with the position at its last whole sample.
std::int64_t SampleCount(rtl::TMemoryStream& Samples, std::int16_t Rows, std::int16_t Columns) {
    Samples.SetPosition(0);
    const std::int64_t count =
        (Rows > 0 && Columns > 0) ? std::int64_t{Rows} * std::int64_t{Columns} : 0;
    if (Samples.Size() < count * 2) {
        Samples.SetPosition(Samples.Size() - Samples.Size() % 2);
        rtl::RaiseStreamRead();
    }
    return count;
}

}  // namespace

void FindDisplayRange(rtl::TMemoryStream& Samples, std::int16_t Rows, std::int16_t Columns,
                      std::int16_t& Low, std::int16_t& High) {
    const std::int64_t count = SampleCount(Samples, Rows, Columns);
    TSampleCounts counts;
    const bool inside = counts.Count(Samples.Data(), count);
    Samples.SetPosition(count * 2);
    if (!inside) rtl::RaiseStreamRead();  // reported after the pass
    counts.Cuts(Low, High);
}

void FindDisplayRangeWithoutGaps(rtl::TMemoryStream& Samples, std::int16_t Rows,
                                 std::int16_t Columns, std::int16_t& Low, std::int16_t& High) {
    const std::int64_t count = SampleCount(Samples, Rows, Columns);
    Samples.SetPosition(count * 2);
    const std::uint8_t* bytes = Samples.Data();
    // Most images have no gaps: counted as FindDisplayRange counts. Otherwise once more, sample
    // by sample, the gaps left out.
    TSampleCounts counts;
    if (!counts.Count(bytes, count)) {
        counts = TSampleCounts();
        for (std::int64_t i = 0; i < count; ++i) {
            std::int16_t v;
            std::memcpy(&v, bytes + 2 * i, 2);
            if (v == kNoSample) continue;
            if (!counts.Count(bytes + 2 * i, 1)) rtl::RaiseStreamRead();
        }
    }
    counts.Cuts(Low, High);
}

}  // namespace korimo
