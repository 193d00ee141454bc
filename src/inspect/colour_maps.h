// The colour maps of the image window besides its two grey palettes, and the colour bar.
//
// - "Getönt" and "Grau": the palettes of MakePalette (stretch.h), unchanged.
// - viridis, magma, inferno, cividis: matplotlib's published 256-entry tables
//   (colour_map_data.cpp); a colour's 8-bit component is trunc(255 c), as matplotlib makes its
//   bytes (Colormap(x, bytes=True)).
// - heat, cool, a, b: SAOImage DS9's classic maps, given as DS9 gives them: for each of red,
//   green and blue a list of points (x, y) over 0..1, linear between them, the first point's y
//   before it and the last one's after it. Entry i of 256 is that at x = i / 255, its 8-bit
//   component trunc(255 y), as DS9 makes its bytes.
//
// The 255 grey levels (0..254) of the stretch become entries of the 256 at the middle of their
// part of the range: level l shows entry floor(256 (l + 0.5) / 255), so level 0 shows entry 0
// and level 254 entry 255; index 255 stays kNonFiniteColour.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/stretch.h"

namespace korimo::inspect {

enum class TColourMap { Tinted, Grey, Viridis, Magma, Inferno, Cividis, Heat, Cool, A, B };

struct TColourMapName {
    TColourMap map;
    const char* name;  // what the window offers, the settings keep and korimo-cli takes
};

// The maps in the order the window offers them; the grey palettes by their German names
// (Windows-1252, "Getönt", "Grau"), the others by their own ("viridis", ..., "heat", "a").
std::span<const TColourMapName> ColourMapNames();

// The map of a name of ColourMapNames (Windows-1252), or none.
std::optional<TColourMap> FindColourMap(std::string_view name);

using TColourTable = std::array<std::array<std::uint8_t, 3>, 256>;

// The 256 colours of a map from its low end to its high end. The grey palettes: their levels
// 0..254, and level 254 again at 255.
TColourTable ColourMapTable(TColourMap map);

// The palette of the 255 grey levels and of kNonFiniteIndex for a map, as MakePalette gives it
// for the grey palettes.
TRgbPalette ColourMapPalette(TColourMap map);

// A colour bar: the colours of the levels from the low to the high end of the stretch, left to
// right, and its ticks in raw values.
struct TColourBarTick {
    double value = 0;     // the raw value
    double position = 0;  // where it stands: 0 the bar's left edge, 1 its right edge
    std::string label;    // the value to 6 significant digits ("1250", "0.035")
};

struct TColourBar {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x height x 3, rows from the top
    std::vector<TColourBarTick> ticks;
};

// The bar for stretch in palette: column c shows the level of the curve's value (c + 0.5) /
// width (inverted with the stretch), the same colour a raw value of that place gets in the
// picture. A tick's position is the curve's value at its raw value, so the ticks follow the
// curve. Linear curve: at most maxTicks round values (1, 2 or 5 times a power of ten apart)
// between the cuts; the other curves: maxTicks places evenly along the bar, each raw value there
// rounded to a round number for its spacing. Cuts that are equal give one tick at the middle;
// cuts that are not finite give none. width and height at least 1, maxTicks at least 2, else
// std::logic_error.
TColourBar MakeColourBar(const TStretch& stretch, const TRgbPalette& palette, int width, int height,
                         int maxTicks = 7);

// The raw value where the curve of stretch reaches y (0..1): the inverse of the normalisation
// and the curve, without the inversion.
double RawValueAt(const TStretch& stretch, double y);

}  // namespace korimo::inspect
