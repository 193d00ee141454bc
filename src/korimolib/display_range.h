// Chooses the stretch of the sample range that the preview spreads over the grey scale: the low
// cut is the first value at which more than 1 % of the samples are counted, the high cut the
// first at which more than 99 % are.
#pragma once

#include <array>
#include <cstdint>

#include "rtl/memory_stream.h"

namespace korimo {

// The samples of an image counted by value, from which FindDisplayRange takes its cuts: counted
// all at once from a stream, or a block at a time as a reader converts them.
class TSampleCounts {
public:
    // Counts count samples at Samples (little-endian, the host's order). False, with the counts
    // then undefined, when one of them lies outside 0..SampleMax, which no reader writes.
    bool Count(const std::uint8_t* Samples, std::int64_t count);
    std::int64_t Total() const { return total_; }
    // The cuts of the samples counted: the first value at which more than 1 % of them are
    // counted, and the first at which more than 99 % are. Without samples, Low = 32766 and
    // High = 0.
    void Cuts(std::int16_t& Low, std::int16_t& High) const;

private:
    // One count per value of the low 15 bits of a sample; bin 32767 holds no sample.
    std::array<std::uint32_t, 32768> bins_{};
    std::int64_t total_ = 0;
};

// Reads Rows x Columns samples from the start of Samples, leaving the position behind the last
// one. Without samples, Low = 32766 and High = 0. A stream that ends early raises
// EStreamReadError and leaves Low and High as they were, and so does a sample outside
// 0..SampleMax, which no reader writes.
void FindDisplayRange(rtl::TMemoryStream& Samples, std::int16_t Rows, std::int16_t Columns,
                      std::int16_t& Low, std::int16_t& High);

// FindDisplayRange of samples that ReadOESFileTolerant wrote: the gaps it left (kNoSample, values
// it could not convert) are left out, and the cuts are those of the other samples.
void FindDisplayRangeWithoutGaps(rtl::TMemoryStream& Samples, std::int16_t Rows,
                                 std::int16_t Columns, std::int16_t& Low, std::int16_t& High);

}  // namespace korimo
