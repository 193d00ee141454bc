/*
 * Builds test images in two stages. Noise and AddStar work on plain doubles, row after row, so
 * that a star adds to the noise without rounding, and ImageOf then turns the finished values into
 * the raw bytes of the type. The bytes keep the machine's own order.
 */
#include "images.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace korimo::inspect::testing {

TRawImage ImageOf(std::int32_t typ, int width, int height, const std::vector<double>& values) {
    std::vector<std::uint8_t> bytes;
    for (const double v : values) {
        if (typ == 4) {
            bytes.push_back(static_cast<std::uint8_t>(std::lround(v)));
        } else if (typ == 9) {
            // Halves round away from zero, so -2.5 becomes -3. There is no clipping: values must
            // fit 16 bits.
            const auto s = static_cast<std::int16_t>(std::lround(v));
            std::uint8_t b[2];
            std::memcpy(b, &s, 2);
            bytes.insert(bytes.end(), b, b + 2);
        } else {
            const auto f = static_cast<float>(v);
            std::uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
    }
    return TRawImage::FromValues(typ, width, height, bytes);
}

std::vector<double> Noise(int width, int height, double level, double sigma, unsigned seed) {
    // A fixed seed repeats the same noise, though the distribution may differ between standard
    // libraries.
    std::mt19937 random(seed);
    std::normal_distribution<double> normal(level, sigma);
    std::vector<double> values(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (double& v : values) v = normal(random);
    return values;
}

void AddStar(std::vector<double>& values, int width, int height, double amplitude, double cx,
             double cy, double sigmaX, double sigmaY) {
    // The integral of exp(-(u - c)^2 / (2 s^2)) over u - 0.5 .. u + 0.5.
    const auto pixel = [](double u, double c, double s) {
        // For sigma 1 the centre pixel of an axis gets 0.96, so a centred star adds 0.92 of its
        // amplitude there; wider stars come closer to 1.
        const double k = 1 / (std::numbers::sqrt2 * s);
        return std::sqrt(std::numbers::pi / 2) * s *
               (std::erf((u + 0.5 - c) * k) - std::erf((u - 0.5 - c) * k));
    };
    for (int y = 1; y <= height; ++y) {
        const double gy = pixel(y, cy, sigmaY);
        for (int x = 1; x <= width; ++x) {
            values[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width) + (x - 1)] +=
                amplitude * pixel(x, cx, sigmaX) * gy;
        }
    }
}

}  // namespace korimo::inspect::testing
