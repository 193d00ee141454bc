// Synthetic images for the image window's tests, built in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/raw_image.h"

namespace korimo::inspect::testing {

// An image of the type from values given row after row (converted to the type's raw form).
TRawImage ImageOf(std::int32_t typ, int width, int height, const std::vector<double>& values);

// Gaussian noise of sigma about level on width x height pixels, of the type (integer types
// rounded), seeded.
std::vector<double> Noise(int width, int height, double level, double sigma, unsigned seed);

// Adds a Gaussian star integrated over each pixel's square: amplitude above the sky, centre
// (cx, cy) in image coordinates, sigmas along x and y.
void AddStar(std::vector<double>& values, int width, int height, double amplitude, double cx,
             double cy, double sigmaX, double sigmaY);

}  // namespace korimo::inspect::testing
