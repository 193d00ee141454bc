// Checks of pictures written from previews: the colours of a preview bitmap read plainly from
// its bytes, PNG files decoded with libpng, and the area average written out as defined.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korimo::testing {

struct TColour {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    bool operator==(const TColour&) const = default;
};

// Width x Height colours, top line first.
struct TPicture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<TColour> Pixels;

    const TColour& At(std::int32_t x, std::int32_t y) const {
        return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                      static_cast<std::size_t>(x)];
    }
    bool operator==(const TPicture&) const = default;
};

// The colours of an 8-bit BMP file image: width at byte 18, height at 22, the palette (blue,
// green, red, 0) from 54, the palette indices from the offset at byte 10 on, bottom line first,
// lines padded to 4 bytes.
TPicture BitmapPicture(const std::vector<std::uint8_t>& bmp);
TPicture BitmapPicture(const std::uint8_t* bmp, std::size_t size);

struct TDecodedPng {
    TPicture Picture;  // decoded to 8-bit RGB
    int BitDepth = 0;  // from the IHDR chunk
    int ColourType = 0;
    int Interlace = 0;
    std::size_t PaletteEntries = 0;  // entries of the PLTE chunk, 0 without one
};

// The colours of the preview bitmap that the file view makes of the OES file at path, with a
// header and grey table of its own. Raises std::runtime_error when it shows no preview.
TPicture PreviewPicture(const std::string& path);

// Decodes the PNG file at path. Raises std::runtime_error when it is no PNG libpng can read.
TDecodedPng ReadPng(const std::string& path);

// Result pixel (i, j) of a width x height average covers [i W/w, (i+1) W/w) x
// [j H/h, (j+1) H/h) of the source; every source pixel inside counts with the area it shares
// with that rectangle; the mean is rounded to the nearest integer, a half up.
TPicture PlainAreaAverage(const TPicture& source, std::int32_t width, std::int32_t height);

}  // namespace korimo::testing
