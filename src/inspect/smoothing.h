// Smoothing of the picture: a kernel of radius 1..10 pixels over the raw values, for the display
// only (statistics and measurements stay on the raw values).
//
// - boxcar: equal weights in the square of half-side radius;
// - tophat: equal weights in the disk of the radius (offsets i, j with i^2 + j^2 <= radius^2);
// - Gaussian: weights exp(-(i^2 + j^2) / (2 sigma^2)) in the square of half-side radius
//   (astropy's Gaussian2DKernel of that size; DS9 leaves out the corners outside the disk, which
//   weigh exp(-4) or less with DS9's sigma of radius / 2, and would cost the separable passes).
// Each smoothed value is the weighted mean of the finite values under the kernel inside the
// image, the weights of the others left out (astropy's convolve with boundary='fill',
// fill_value=NaN and nan_treatment='interpolate'); with none, NaN. So the edges do not darken and
// a pixel that is not a number takes the mean of its neighbours.
#pragma once

#include <vector>

#include "inspect/pyramid.h"
#include "inspect/raw_image.h"
#include "inspect/renderer.h"
#include "inspect/stretch.h"

namespace korimo::inspect {

enum class TSmoothingKernel { None, Boxcar, Tophat, Gaussian };

inline constexpr int kMinSmoothingRadius = 1;
inline constexpr int kMaxSmoothingRadius = 10;

struct TSmoothing {
    TSmoothingKernel kernel = TSmoothingKernel::None;
    int radius = 3;      // kMinSmoothingRadius..kMaxSmoothingRadius
    double sigma = 1.5;  // Gaussian, above 0 (DS9's default: radius / 2)
};

// The smoothed values of rect (clipped to the image), row after row from its first row, computed
// from the pixels of the image around it. None: the values themselves (non-finite ones NaN).
// std::logic_error for a radius outside 1..10 or a sigma not above 0.
std::vector<float> SmoothImage(const TRawImage& image, TPixelRect rect,
                               const TSmoothing& smoothing);

// Smooths a field of width x height values (NaN: no value) with the kernel's radius and sigma
// in the field's own units, which may be fractions (a reduced image's cells): the offsets i, j
// that the kernel takes are the whole ones within the radius. For the viewports below 1:1.
void SmoothField(const float* in, int width, int height, TSmoothingKernel kernel, double radius,
                 double sigma, float* out);

// The viewport as RenderViewport draws it, from smoothed values: at zoom 1/2 and above the
// pixels it shows, smoothed; below, the cells of the reduced image that it draws (pyramid.h),
// smoothed with the radius and sigma divided by a cell's side (a pixel's neighbours within the
// radius lie in the cells within radius / side), then drawn from those cells as RenderViewport
// draws them. Only the part of the image that the viewport shows is smoothed, with a margin of
// the radius.
void RenderSmoothedViewport(const TRawImage& image, const TPyramid& pyramid,
                            const TGreyMapping& mapping, const TViewport& viewport,
                            const TSmoothing& smoothing, TRendered& out);

// The level of the reduced image that RenderViewport draws a zoom from: 0 (the image) at zoom
// 1/2 and above.
int RenderLevel(double zoom);

// The values of the cells of level (0: the image's pixels) from cell column c0 and row r0,
// width x height of them (within the level), row after row; no value is NaN.
std::vector<float> LevelValues(const TRawImage& image, const TPyramid& pyramid, int level, int c0,
                               int r0, int width, int height);

}  // namespace korimo::inspect
