// The two floors that the file view is measured against: what no viewer of the file can avoid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "korimolib/oes_header.h"

namespace korimo::bench {

// The I/O floor: opens path and reads its size bytes into buffer with one read call.
// Returns the bytes read.
std::size_t ReadWholeFile(const std::string& path, std::uint8_t* buffer, std::size_t size);

// The arithmetic floor: one plain loop over the pixel area (count pixels of the header's Typ)
// that converts each pixel by its type's rule into samples and counts them into histogram
// (32767 bins, cleared first). The float types compute in extended precision as the rule says,
// and raise std::domain_error where the rule's truncation fails.
void ConvertAndCount(const TOESHeader& header, const std::uint8_t* pixels, std::size_t count,
                     std::int16_t* samples, std::uint32_t* histogram);

}  // namespace korimo::bench
