// The published tables of the perceptual colour maps (colour_map_data.cpp): 256 colours each,
// red, green and blue from 0 to 1.
#pragma once

#include <array>

namespace korimo::inspect {

using TFloatColourTable = std::array<std::array<double, 3>, 256>;

extern const TFloatColourTable kViridisTable;
extern const TFloatColourTable kMagmaTable;
extern const TFloatColourTable kInfernoTable;
extern const TFloatColourTable kCividisTable;

}  // namespace korimo::inspect
