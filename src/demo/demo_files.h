// Synthetic OES files that look like CCD exposures: a sky background with noise and a gradient,
// stars as Gaussian spots and one extended nebula. Deterministic for a given seed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "korimolib/oes_header.h"

namespace korimo::demo {

struct TStarField {
    std::int32_t width = 512;
    std::int32_t height = 512;
    std::int32_t typ = 9;  // 4, 9, 32 or 34
    std::uint32_t seed = 1;
};

// Sets remark line index (0..3) of header to the first 64 bytes of text (Windows-1252), the
// rest of its 64 bytes zero.
void SetRemark(TOESHeader& header, int index, std::string_view text);

// A complete, plausible header for the field (date, times, coordinates, remarks, ...).
TOESHeader StarFieldHeader(const TStarField& field);

// The pixel area of the field in the encoding of its type.
std::vector<std::uint8_t> StarFieldPixels(const TStarField& field);

// Header and pixels written to path, through an output file that appears only when complete and
// replaces a file of that name (rtl::TAtomicFile, not synced to the disk: a test's or a
// benchmark's file, made again on every run). Raises rtl::EOutputError when it cannot be written.
void WriteStarField(const std::string& path, const TStarField& field);

// An image of noise of the field's size, type and seed: a plain header (size, type and the magic
// numbers; zeros elsewhere) and a pixel area of random bytes, written a row at a time, so that
// images of any size take little memory. The float types then hold random bit patterns, some of
// which cannot be converted into samples. Written as WriteStarField writes.
void WriteNoiseImage(const std::string& path, const TStarField& field);

// Writes the demo set into dir (created when missing): OES files of all four pixel types and
// typical sizes, and a few files of other kinds, each replacing a file of its name, each on the
// disk when the call returns (rtl::TAtomicFile). Returns the names written. Raises
// rtl::EOutputError, naming the file that cannot be written.
std::vector<std::string> WriteDemoSet(const std::string& dir);

}  // namespace korimo::demo
