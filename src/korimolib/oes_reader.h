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

// ReadOESFile that also keeps the pixel area as the file holds it: Pixels receives the bytes of
// the rows read, Rows x Columns values of the pixel type (from position 0, the stream cut to
// them), read once and converted from there. Samples, the other outputs and the errors are
// ReadOESFile's; after an error Pixels holds the complete rows read so far.
void ReadOESFileKeepingPixels(const std::string& FileName, rtl::TMemoryStream& Samples,
                              rtl::TMemoryStream& Pixels, std::int16_t& Rows, std::int16_t& Columns,
                              std::int16_t& MinSample, std::int16_t& MaxSample, float& YeMoDa,
                              float& HoMiSe, float& Integration, float& Temperature,
                              TRemarks& Remarks, TOESHeader& Header, bool& Failed);

class TSampleCounts;

// ReadOESFile for a reading that needs the display range but not the samples themselves (the
// image window's own): keeps the pixel area as ReadOESFileKeepingPixels does and counts the
// samples into Counts (emptied first) a row at a time as they are converted, so that no stream
// of samples is made. Counts then holds what FindDisplayRange counts of the samples
// ReadOESFile writes; the outputs and the errors are ReadOESFile's.
void ReadOESFileCounting(const std::string& FileName, rtl::TMemoryStream& Pixels,
                         TSampleCounts& Counts, std::int16_t& Rows, std::int16_t& Columns,
                         std::int16_t& MinSample, std::int16_t& MaxSample, float& YeMoDa,
                         float& HoMiSe, float& Integration, float& Temperature, TRemarks& Remarks,
                         TOESHeader& Header, bool& Failed);

// The factor of the float rule: 4096 for Typ 34 (and any type but 32); for Typ 32
// 4096 / (Maximum - Minimum) rounded to float32, the difference taken in extended precision, or
// 4096 when its magnitude is at most 0.001. Not a number when the difference is not one.
long double FloatSampleFactor(const TOESHeader& Header);

// The raw value whose sample is the start of sample s, through the inverse of the conversion of
// Header's type:
//   Typ 4:  s / 15 (samples are 15 v);
//   Typ 9:  s (samples are v limited to 0..32766; sample 0 stands for every v <= 0 and is given
//           as 0, sample 32766 for 32766 and 32767 and is given as 32766);
//   Typ 32 and 34: the smallest x with trunc((|Minimum| + x) factor) = s / 3, that is
//           (s / 3) / FloatSampleFactor - |Minimum|, in extended precision.
double RawValueOfSample(const TOESHeader& Header, std::int16_t s);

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
