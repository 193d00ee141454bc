/*
 * Builds a complete BMP file in memory: headers, a 256-entry palette, then the pixel lines, with
 * the pixels and colours supplied by two callbacks.
 */
#include "bitmap_bytes.h"

#include <cstring>

namespace korimo::testing {

// memcpy allows an offset of any alignment. The vector must already be large enough, since nothing
// here makes it grow.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

void Put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

std::vector<std::uint8_t> PaletteBmp(int width, int height,
                                     const std::function<int(int, int)>& index,
                                     const std::function<TRgbTriple(int)>& colour) {
    // Rounds the line up to a multiple of 4: a width of 5 gives 8, a width of 8 stays 8.
    const int stride = (width + 3) / 4 * 4;
    // The pixels start after 54 header bytes and 256 palette entries of 4 bytes: 54 + 1024 = 1078.
    // Fields not written below stay 0.
    std::vector<std::uint8_t> bytes(1078 + static_cast<std::size_t>(stride) * height, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::int32_t>(bytes.size()));
    Put32(bytes, 10, 1078);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, width);
    Put32(bytes, 22, height);
    Put16(bytes, 26, 1);
    Put16(bytes, 28, 8);
    for (int i = 0; i < 256; ++i) {
        const TRgbTriple rgb = colour(i);
        // The file stores blue, green, red; the fourth byte of the entry stays 0.
        bytes[54 + 4 * i] = rgb[2];
        bytes[55 + 4 * i] = rgb[1];
        bytes[56 + 4 * i] = rgb[0];
    }
    for (int y = 0; y < height; ++y) {
        // The top line, y = 0, goes to the end of the file.
        std::uint8_t* line =
            bytes.data() + 1078 + static_cast<std::size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) line[x] = static_cast<std::uint8_t>(index(x, y));
    }
    return bytes;
}

}  // namespace korimo::testing
