// Measures a star near a point of an image, in raw values and image coordinates:
// 1. the brightest finite pixel within Radius of the point is the peak;
// 2. the background is the median of the pixels of the annulus 2 Radius .. 3 Radius around the
//    peak pixel, its noise sigma 1.4826 times their median absolute deviation (kMadToSigma);
// 3. a peak not more than 5 sigma above the background is no star: EMeasurement;
// 4. a Gaussian with its axes along x and y, integrated over each pixel's square, plus a flat
//    background, is fitted by least squares (Eigen's Levenberg-Marquardt, MINPACK's lmder) to
//    the pixels of the square of half-side 1.5 Radius around the peak;
// 5. the results: the centre (x, y) and the widths of the fit, the fit's amplitude as the peak
//    above the background, the flux as the sum of (value - background) over the pixels within
//    2 FWHM (at most 2 Radius) of the centre, and the signal-to-noise ratio of that sum against
//    the background noise, flux / (sigma sqrt(n (1 + n / m))) for n pixels in the aperture and m
//    in the annulus (infinite when sigma is 0).
// The radius should be about the star's FWHM or larger (the default 10 suits FWHM up to 10).
#pragma once

#include "inspect/raw_image.h"

namespace korimo::inspect {

inline constexpr double kDefaultStarRadius = 10;
// The largest radius: the fit's square of 1.5 radius around the peak then holds 90,601 pixels.
inline constexpr int kMaxStarRadius = 100;

// The fields that the window shows and korimo-cli star writes as JSON keys, under these names.
struct TStarResult {
    double x = 0;  // centre, image coordinates
    double y = 0;
    double peak = 0;        // amplitude above the background
    double background = 0;  // median of the annulus
    double fwhm = 0;        // (fwhm_x + fwhm_y) / 2
    double fwhm_x = 0;
    double fwhm_y = 0;
    double flux = 0;  // sum above the background within the aperture
    double snr = 0;
};

// Whether (X, Y) lies on a pixel of the image (x - 0.5 <= X < x + 0.5 for a column x, likewise Y).
bool PointInImage(const TRawImage& image, double X, double Y);

// Measures the star nearest (X, Y) within Radius. EOutsideImage when the point does not lie in the
// image (PointInImage); EMeasurement with a German message when no star stands out, the annulus
// holds fewer than 8 finite pixels or the fit does not settle; std::logic_error for a radius that
// is not a number above 0 and at most kMaxStarRadius.
TStarResult MeasureStar(const TRawImage& image, double X, double Y,
                        double Radius = kDefaultStarRadius);

}  // namespace korimo::inspect
