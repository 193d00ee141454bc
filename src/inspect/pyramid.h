// Reduced images of a raw image for drawing it below 1:1: level k (1..5) holds the mean of each
// block of 2^k x 2^k pixels, level k + 1 made from level k by the mean of 2 x 2 cells. Blocks at
// the right and bottom edge cover fewer cells and hold the mean of those. Non-finite values are
// left out of every mean; a cell with no finite value holds NaN. Built once when an image is
// opened; the cuts and curves do not enter it, so changing them costs no rebuild.
#pragma once

#include <cstdint>
#include <vector>

#include "inspect/raw_image.h"
#include "rtl/memory_stream.h"

namespace korimo::inspect {

// Floats that are written before they are read, held in a memory stream, whose large buffers
// come in huge pages where the system grants them: a fresh level of a large image then takes
// few page faults.
class TFloatBuffer {
public:
    // n floats, their values undefined until written.
    void Resize(std::size_t n);
    float* data() { return reinterpret_cast<float*>(bytes_.Data()); }
    const float* data() const { return reinterpret_cast<const float*>(bytes_.Data()); }
    std::size_t size() const { return size_; }
    float& operator[](std::size_t i) { return data()[i]; }
    float operator[](std::size_t i) const { return data()[i]; }

private:
    rtl::TMemoryStream bytes_;
    std::size_t size_ = 0;
};

struct TPyramidLevel {
    int width = 0;
    int height = 0;
    int blockSize = 1;   // image pixels per cell side: 2^k
    TFloatBuffer cells;  // width x height, row after row
    // Only when the image holds non-finite values: the number of finite pixels of each cell,
    // by which the cells are weighted in the means made of them.
    std::vector<float> weights;
};

inline constexpr int kPyramidLevels = 5;  // down to 1/32

class TPyramid {
public:
    TPyramid() = default;
    explicit TPyramid(const TRawImage& image);

    // Level k, 1..kPyramidLevels.
    const TPyramidLevel& Level(int k) const { return levels_.at(static_cast<std::size_t>(k - 1)); }
    // True when the image holds a non-finite value.
    bool HasNonFinite() const { return hasNonFinite_; }

private:
    std::vector<TPyramidLevel> levels_;
    bool hasNonFinite_ = false;
};

}  // namespace korimo::inspect
