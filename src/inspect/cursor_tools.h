// What the image window shows around the cursor: the magnifier (the pixels around it enlarged,
// with the stretch) and the pixel table (the raw values of the n x n pixels around it, copyable
// as text).
#pragma once

#include <string>
#include <vector>

#include "inspect/pyramid.h"
#include "inspect/raw_image.h"
#include "inspect/regions.h"
#include "inspect/renderer.h"
#include "inspect/stretch.h"

namespace korimo::inspect {

inline constexpr int kMinMagnification = 4;
inline constexpr int kMaxMagnification = 16;

// size x size device pixels of the image around point at factor device pixels per image pixel
// (kMinMagnification..kMaxMagnification, else std::logic_error), point at the middle: the
// pixels as RenderViewport draws them at that zoom, outside the image outsideIndex.
void RenderMagnifier(const TRawImage& image, const TPyramid& pyramid, const TGreyMapping& mapping,
                     TImagePoint point, int factor, int size, std::uint8_t outsideIndex,
                     TRendered& out);

inline constexpr int kMinPixelTable = 3;
inline constexpr int kMaxPixelTable = 9;

// The raw values of the n x n pixels (n odd, kMinPixelTable..kMaxPixelTable, else
// std::logic_error) centred on pixel (x, y); the pixels outside the image have none.
struct TPixelTable {
    int x = 0;  // the centre
    int y = 0;
    int n = 0;
    std::vector<double> values;  // n x n, rows from the top (y - n / 2 first)
    std::vector<bool> inside;    // whether each pixel lies in the image
    bool isFloat = false;
    int X0() const { return x - n / 2; }
    int Y0() const { return y - n / 2; }
};
TPixelTable MakePixelTable(const TRawImage& image, int x, int y, int n);

// The table as text to copy: a first line of the column numbers, then a line per row with its
// number and the values, separated by tabs; the centre in brackets ("[1024]"); a value as the
// file holds it (whole numbers for Typ 4 and 9, the float's shortest text for the others, "nan",
// "inf", "-inf"); nothing for a pixel outside the image. Lines end in "\n".
std::string PixelTableText(const TPixelTable& table);

}  // namespace korimo::inspect
