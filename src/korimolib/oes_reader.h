// Reads an OES file: the header into a TOESHeader, the pixels of the four supported types
// converted into 16-bit samples in 0..SampleMax, written to a memory stream row after row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "korimolib/oes_header.h"
#include "rtl/memory_stream.h"

namespace korimo {

inline constexpr std::int16_t SampleMax = 32766;

using TRemarks = std::array<std::string, 4>;

// The result is Value; Lo when Lo > Value; then Hi when Hi < Value (the value passed in).
std::int16_t LimitToRange(std::int16_t Lo, std::int16_t Value, std::int16_t Hi);

// Bytes per sample of a supported pixel type (4, 9, 32, 34); 0 for any other type.
int BytesPerSample(std::int32_t Typ);

// Reads FileName into Header and Samples. Failed stays true, quietly, when the file cannot be
// opened, is no OES file, or has an unsupported Typ. A file that ends early raises EInOutError,
// and a float sample or value range that cannot be converted raises EInvalidOp; Samples then
// holds what was converted before.
void ReadOESFile(const std::string& FileName, rtl::TMemoryStream& Samples, std::int16_t& Rows,
                 std::int16_t& Columns, std::int16_t& MinSample, std::int16_t& MaxSample,
                 float& YeMoDa, float& HoMiSe, float& Integration, float& Temperature,
                 TRemarks& Remarks, TOESHeader& Header, bool& Failed);

// What ReadOESFileTolerant writes for a float value that the rule cannot convert. No reader
// writes it otherwise (samples lie in 0..SampleMax).
inline constexpr std::int16_t kNoSample = -1;

// ReadOESFile for a picture of every image. Where ReadOESFile raises the floating-point error
// for a float image (Typ 32 and 34: a value whose x is not a number or lies beyond the 32-bit
// range, or a value range Maximum - Minimum that is not a number, which makes every x one), this
// writes kNoSample for each such value and goes on; MinSample and MaxSample leave those out.
// Everything else as ReadOESFile, the end-of-file error included.
void ReadOESFileTolerant(const std::string& FileName, rtl::TMemoryStream& Samples,
                         std::int16_t& Rows, std::int16_t& Columns, std::int16_t& MinSample,
                         std::int16_t& MaxSample, float& YeMoDa, float& HoMiSe, float& Integration,
                         float& Temperature, TRemarks& Remarks, TOESHeader& Header, bool& Failed);

}  // namespace korimo
