// Scaling an image down to fit a square, by area averaging: the scaled rendering shared by
// `korimo-cli png --size` and the thumbnailer.
//
// The area average. A source of W x H pixels becomes w x h pixels, w <= W and h <= H. Laid over
// the source, result pixel (i, j), counted from 0, covers the rectangle
// [i W/w, (i+1) W/w) x [j H/h, (j+1) H/h) of source coordinates, in which source pixel (x, y) is
// the unit square [x, x+1) x [y, y+1). Each of its colour components is the mean of the source
// pixels' components, each source pixel weighted by the exact area it shares with that rectangle,
// rounded to the nearest integer (a half rounds up). The arithmetic is exact: in units of
// 1/(w h) of a source pixel every weight is a whole number, the product of the overlaps
// along the two axes (an axis measured in units of 1/w, resp. 1/h), and the weights of one result
// pixel add up to W H.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "korimolib/bitmap_reader.h"

namespace korimo::exporter {

// An image of 16-bit values held elsewhere, each pixel drawn in the colour of its value (the
// image's samples, coloured through the grey table and the palette): line y (from 0, the top line)
// starts at Pixels + y * Stride and holds Width values. A negative Stride walks lines stored
// bottom-up.
struct TValueImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    const std::uint16_t* Pixels = nullptr;
    std::ptrdiff_t Stride = 0;
    std::vector<TRgb> Colours = std::vector<TRgb>(65536);  // one per value

    const std::uint16_t* Line(std::int32_t y) const { return Pixels + y * Stride; }
};

// An 8-bit RGB image, top line first, three bytes (red, green, blue) a pixel, no padding.
struct TRgbImage {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Pixels;
};

struct TImageSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool operator==(const TImageSize&) const = default;
};

// The size of a width x height image (both at least 1) scaled to fit maxSize x maxSize (at least
// 1) with its aspect ratio kept: the size itself when it fits already (never scaled up);
// otherwise the longer side becomes maxSize and the shorter one its proportional length, rounded
// to the nearest integer (a half up) and at least 1.
TImageSize FitWithin(std::int32_t width, std::int32_t height, std::int32_t maxSize);

// The area average of image at size (1 <= size.Width <= image.Width, likewise the height; the
// image's sides at most 2^24; 65536 colours). Raises std::invalid_argument for any other size.
TRgbImage ScaleDown(const TValueImage& image, TImageSize size);

}  // namespace korimo::exporter
