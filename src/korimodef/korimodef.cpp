/*
 * Defines the shared globals and builds the grey palette, whose entries rise in groups of four.
 */
#include "korimodef/korimodef.h"

#include <algorithm>

namespace korimo {

TOESHeader Header{};
TGreyTable GreyTable{};

namespace {
constexpr TPalette MakeGreyPalette() {
    TPalette palette{};
    for (int i = 0; i < 256; ++i) {
        const int k = i / 4;
        const int j = i % 4;
        const auto component = [&](bool lifted) {
            // The cap matters only for k = 63: entry 253 would get green 64, so entries 252 to 255
            // are all 63, 63, 63.
            return static_cast<std::uint8_t>(std::min(k + (lifted ? 1 : 0), 63));
        };
        palette[static_cast<std::size_t>(i)] = {component(j == 3), component(j == 1),
                                                component(j == 2)};
    }
    return palette;
}
}  // namespace

const TPalette GreyPalette = MakeGreyPalette();

}  // namespace korimo
