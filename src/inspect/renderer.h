// Draws any viewport of an image at any zoom from 1/32 to 32 into 8-bit palette indices (the
// grey levels of a TGreyMapping and kNonFiniteIndex; the palette comes from MakePalette).
//
// The viewport is given in image coordinates: device pixel (i, j) of the output, 0-based from the
// top left, covers image coordinates originX + i / zoom .. originX + (i + 1) / zoom across and
// likewise down (pixel (x, y) of the image covers x - 0.5 .. x + 0.5).
// - zoom >= 1: each device pixel shows the image pixel under its centre (sharp squares).
// - zoom < 1: each device pixel shows the mean of the raw values it covers, each pixel weighted
//   by the part of it covered, read from the pyramid level whose cells are the largest not
//   larger than a device pixel (between 1 and 2 cells across), so every pixel counts and no star
//   falls between samples. Raw values are averaged before the curve, not grey levels after it:
//   a device pixel then shows what a binned exposure of the same sky would, the cuts keep their
//   meaning in raw units at every zoom, and a change of cuts or curve needs no new pyramid.
//   Non-finite values are left out of the mean; a device pixel that covers none but non-finite
//   values shows kNonFiniteIndex, as a single non-finite pixel does at zoom >= 1.
// Device pixels outside the image get outsideIndex.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/pyramid.h"
#include "inspect/raw_image.h"
#include "inspect/stretch.h"

namespace korimo::inspect {

inline constexpr double kMinZoom = 1.0 / 32;
inline constexpr double kMaxZoom = 32;

struct TViewport {
    double originX = 0.5;  // image coordinate at the left edge of the first device column
    double originY = 0.5;  // image coordinate at the top edge of the first device row
    double zoom = 1;       // device pixels per image pixel, kMinZoom..kMaxZoom
    int width = 0;         // device pixels across
    int height = 0;        // device pixels down
    std::uint8_t outsideIndex = 0;
};

struct TRendered {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // width x height, row after row from the top
    // The device pixels that show the image: columns shownX0..shownX1 - 1, rows shownY0..
    // shownY1 - 1 (empty when the image lies outside the viewport).
    int shownX0 = 0, shownY0 = 0, shownX1 = 0, shownY1 = 0;
};

// Draws viewport into out (whose buffer is reused). mapping must have its raw table built for
// the image's type when that is 4 or 9. std::logic_error for a zoom outside kMinZoom..kMaxZoom,
// a negative size, or a pyramid that is not the image's.
void RenderViewport(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                    const TViewport& viewport, TRendered& out);

// The whole image at full resolution as 8-bit grey, one byte a pixel, rows from the first of the
// file: each pixel's grey level (mapping) as plain grey, round(255 level / 254); a non-finite
// pixel 0. What the window saves as a grey PNG.
void RenderWholeGrey(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                     std::vector<std::uint8_t>& grey);

}  // namespace korimo::inspect
