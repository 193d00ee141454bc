// Decoding the image part of the image core's fuzz inputs (image_input.h), and the plain models
// the targets compare with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "image_input.h"
#include "inspect/raw_image.h"
#include "korimolib/oes_header.h"

namespace korimo::fuzz {

// A target's parameters from the start of the input (zeros where it is shorter); the rest is
// the image part.
template <class TParameters>
TParameters ParametersOf(const std::uint8_t*& data, std::size_t& size) {
    TParameters p{};
    const std::size_t n = std::min(size, sizeof p);
    std::memcpy(&p, data, n);
    data += n;
    size -= n;
    return p;
}

// The image the rest of the input describes; without large, at most 64 x 64 pixels whatever the
// kind asks (for the star's fit, whose time grows with the pixels it fits).
inline inspect::TRawImage ImageOf(const std::uint8_t* data, std::size_t size, bool large = true) {
    std::uint8_t spec[kImageSpecBytes] = {};
    std::memcpy(spec, data, std::min(size, sizeof spec));
    const std::uint8_t* pattern = data + std::min(size, sizeof spec);
    const std::size_t period = size > sizeof spec ? size - sizeof spec : 0;

    const std::int32_t typ = kTypes[spec[0] & 3];
    const int scale = (spec[0] & 4) != 0 && large ? 4 : 1;
    const auto mode = static_cast<TValueMode>((spec[0] >> 3) & 3);
    const int width = spec[1] % 65 * scale;
    const int height = spec[2] % 65 * scale;

    TOESHeader header{};
    header.dx = width;
    header.dy = height;
    header.Typ = typ;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    std::memcpy(&header.Maximum, &spec[3], 4);
    std::memcpy(&header.Minimum, &spec[7], 4);
    if (width == 0 || height == 0) {
        constexpr std::int32_t kNoPixels[4] = {0, -6, 0x8003, 65536};
        header.dx = kNoPixels[height % 4];
    }

    const std::size_t bytesPerValue = typ == 4 ? 1 : typ == 9 ? 2 : 4;
    const std::size_t count =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                                : 0;
    std::vector<std::uint8_t> bytes(sizeof header + count * bytesPerValue, 0);
    std::memcpy(bytes.data(), &header, sizeof header);
    std::uint8_t* pixels = bytes.data() + sizeof header;
    const auto at = [&](std::size_t i) -> std::uint8_t {
        return period == 0 ? std::uint8_t{0} : pattern[i % period];
    };
    const auto put = [&](std::size_t i, double floatValue, std::int32_t integer) {
        if (typ == 4) {
            pixels[i] = static_cast<std::uint8_t>(integer);
        } else if (typ == 9) {
            const auto v = static_cast<std::int16_t>(integer);
            std::memcpy(pixels + 2 * i, &v, 2);
        } else {
            const auto v = static_cast<float>(floatValue);
            std::memcpy(pixels + 4 * i, &v, 4);
        }
    };
    const auto special = [&](std::size_t i, std::uint8_t b) {
        put(i, kSpecials[b % 16], kIntegerSpecials[b % 16]);
    };
    for (std::size_t i = 0; i < count; ++i) {
        switch (mode) {
            case TValueMode::Raw:
                for (std::size_t k = 0; k < bytesPerValue; ++k) {
                    pixels[i * bytesPerValue + k] = at(i * bytesPerValue + k);
                }
                break;
            case TValueMode::Special:
                special(i, at(i));
                break;
            case TValueMode::Whole: {
                const auto v = static_cast<std::int8_t>(at(i));
                put(i, v, v);
                break;
            }
            case TValueMode::Mostly:
                special(i, at(i) < 32 && i > 0 ? at(i) : at(0));
                break;
        }
    }
    inspect::TRawImage image;
    Check(inspect::RawImageFromBytes(bytes, image), "the fuzz image is not taken");
    return image;
}

// The counted values of a rectangle (already clipped), in pixel order.
inline std::vector<double> CountedValues(const inspect::TRawImage& image,
                                         const inspect::TPixelRect& rect) {
    std::vector<double> values;
    for (int y = rect.y0; y <= rect.y1 && !rect.Empty(); ++y) {
        for (int x = rect.x0; x <= rect.x1; ++x) {
            const double v = image.Value(x, y);
            if (std::isfinite(v)) values.push_back(v);
        }
    }
    return values;
}

// A double from 8 bytes, or, where the first byte says so, one of the specials and the
// extremes of the doubles; so that the special cuts come up often.
inline double DoubleOf(const std::uint8_t (&b)[8]) {
    static constexpr double kCuts[16] = {
        std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        3.4028234663852886e38,
        -3.4028234663852886e38,
        1e308,
        -1e308,
        std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(),
        std::numeric_limits<double>::denorm_min(),
        -std::numeric_limits<double>::denorm_min(),
        1e19,
        -1e19,
        0.0,
        1.0,
        1000.0,
    };
    if (b[0] == 0xA5) return kCuts[b[1] % 16];
    double v;
    std::memcpy(&v, b, 8);
    return v;
}

}  // namespace korimo::fuzz
