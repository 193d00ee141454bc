// The inputs of the image core's fuzz targets (statistics, star, render, stretch): a block of the
// target's own parameters, then an image described by a few bytes and a pattern of values, so that
// a short input stands for an image of up to 256 x 256 pixels. The seeds (make_seeds.cpp) write
// them with the encoders below.
//
// The image: a byte of kind (bits 0-1 the type 4, 9, 32, 34; bit 2 sizes times 4; bits 3-4 how
// the pattern makes values), a byte each for the width and the height (taken modulo 65: 0..64,
// times 4 where asked), the header's Maximum and Minimum (float32 each, for the preview's rule of
// the float types), then the pattern, repeated over the pixels:
//   raw      the pattern's bytes are the values' bytes
//   special  each byte picks one of kSpecials (not-a-number, infinities, subnormals, the largest
//            floats, zeros, whole numbers, fractions): repeats and extremes
//   whole    each byte is a small whole number (-128..127)
//   mostly   every pixel the first byte's special value, where a pattern byte below 32 does not
//            pick its own: one value almost everywhere (a constant image, two-thirds zeros)
// A width or height of 0 makes an image without pixels; its header's dx is then one of 0, -6,
// 0x8003 (bit 15 set) and 65536 (low 16 bits 0), chosen by the height, as files have them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace korimo::fuzz {

enum class TValueMode : std::uint8_t { Raw = 0, Special = 1, Whole = 2, Mostly = 3 };

inline constexpr std::int32_t kTypes[4] = {4, 9, 32, 34};
inline constexpr std::size_t kImageSpecBytes = 11;  // kind, width, height, Maximum, Minimum

inline constexpr std::array<double, 16> kSpecials = {
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    0.0,
    -0.0,
    std::numeric_limits<float>::denorm_min(),
    -static_cast<double>(std::numeric_limits<float>::max()),
    static_cast<double>(std::numeric_limits<float>::max()),
    1.0,
    2.0,
    -7.0,
    1000.0,
    0.5,
    1e-30,
    1e30,
    42.0,
};
// The integer types' specials: their extremes and small values.
inline constexpr std::array<std::int32_t, 16> kIntegerSpecials = {
    0, 255, -32768, 32767, 1, -1, 2, 100, 0, 0, 7, 1000, 254, 128, -2, 42};

// The parameters of each target, before the image (their layout is told in the targets).
struct TStatisticsParameters {
    std::int16_t x0, y0, x1, y1;
    std::uint8_t listLimit;
    std::uint8_t unused;
    std::uint16_t rank;
    std::uint16_t percentile;
};

struct TStarParameters {
    std::uint8_t x[8];
    std::uint8_t y[8];
    std::uint8_t radius[8];
    std::uint8_t kind;  // bit 0: the radius as it is; bit 1: the point brought into the image
};

struct TRenderParameters {
    std::uint8_t originX[8];
    std::uint8_t originY[8];
    std::uint8_t zoom[8];
    std::uint8_t low[8];
    std::uint8_t high[8];
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t kind;
    std::uint8_t outsideIndex;
};

struct TStretchParameters {
    std::uint8_t low[8];
    std::uint8_t high[8];
    std::uint8_t kind;
    std::uint8_t unused;
    std::uint16_t bins;
    std::int16_t previewLow;
    std::int16_t previewHigh;
};

// Encodes the image part of an input.
inline std::vector<std::uint8_t> ImageSpec(std::int32_t typ, int width, int height, TValueMode mode,
                                           const std::vector<std::uint8_t>& pattern,
                                           float maximum = 0, float minimum = 0) {
    std::uint8_t kind = 0;
    for (std::uint8_t i = 0; i < 4; ++i) {
        if (kTypes[i] == typ) kind = i;
    }
    const bool big = width > 64 || height > 64;
    kind = static_cast<std::uint8_t>(kind | (big ? 4 : 0) | static_cast<std::uint8_t>(mode) << 3);
    std::vector<std::uint8_t> bytes = {kind, static_cast<std::uint8_t>(big ? width / 4 : width),
                                       static_cast<std::uint8_t>(big ? height / 4 : height)};
    bytes.resize(kImageSpecBytes);
    std::memcpy(&bytes[3], &maximum, 4);
    std::memcpy(&bytes[7], &minimum, 4);
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    return bytes;
}

// A target's parameters (a plain struct, copied as bytes) before an image part.
template <class TParameters>
std::vector<std::uint8_t> WithParameters(const TParameters& p,
                                         const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> bytes(sizeof p);
    std::memcpy(bytes.data(), &p, sizeof p);
    bytes.insert(bytes.end(), image.begin(), image.end());
    return bytes;
}

}  // namespace korimo::fuzz
