// BMP file images made byte by byte, for the tests of the bitmap reader and the bitmap object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace korimo::testing {

using TRgbTriple = std::array<std::uint8_t, 3>;  // red, green, blue

// An uncompressed 8-bit palette BMP file image of width x height pixels, its lines padded to a
// multiple of 4 bytes and stored bottom-up: index(x, y) is the palette index of the pixel at x, y
// counted from the top-left corner, and palette entry i is colour(i).
std::vector<std::uint8_t> PaletteBmp(int width, int height,
                                     const std::function<int(int, int)>& index,
                                     const std::function<TRgbTriple(int)>& colour);

// Little-endian numbers put into bytes at offset.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value);

}  // namespace korimo::testing
