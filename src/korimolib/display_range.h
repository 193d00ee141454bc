// Chooses the stretch of the sample range that the preview spreads over the grey scale: the low
// cut is the first value at which more than 1 % of the samples are counted, the high cut the
// first at which more than 99 % are.
#pragma once

#include <cstdint>

#include "rtl/memory_stream.h"

namespace korimo {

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
