/*
 * Turns preview bitmaps and PNG files into the same plain TPicture, so that a test can compare
 * them with one operator==. PreviewPicture runs the file view and passes its bitmap to
 * BitmapPicture, ReadPng takes the format fields from the raw chunks and the pixels from libpng,
 * and PlainAreaAverage computes the expected result of scaling down. The pictures share one
 * layout, top line first with Width colours to a line. Input that cannot be read ends in
 * std::runtime_error.
 */
#include "preview_check.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "oes_fixture.h"
#include "view/file_view.h"

namespace korimo::testing {

namespace {

// Assembles the number byte by byte, independent of the host's byte order and of alignment. The
// bytes 01 02 00 00 give 513 read little-endian, as BMP needs, and 16908288 read big-endian, as
// PNG needs.
std::uint32_t Get32(const std::uint8_t* at, bool bigEndian) {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
        const int shift = bigEndian ? 8 * (3 - k) : 8 * k;
        v |= std::uint32_t{at[k]} << shift;
    }
    return v;
}

}  // namespace

TPicture BitmapPicture(const std::uint8_t* bmp, std::size_t size) {
    // The file header of 14 bytes and the info header of 40 make 54, so the fields read below lie
    // inside the data.
    if (size < 54) throw std::runtime_error("no BMP");
    TPicture picture;
    picture.Width = static_cast<std::int32_t>(Get32(bmp + 18, false));
    picture.Height = static_cast<std::int32_t>(Get32(bmp + 22, false));
    const std::size_t offset = Get32(bmp + 10, false);
    // Rounds the line length up to a multiple of 4: a width of 5 takes 8 bytes.
    const std::size_t line = (static_cast<std::size_t>(picture.Width) + 3) / 4 * 4;
    if (size < offset + line * static_cast<std::size_t>(picture.Height)) {
        throw std::runtime_error("BMP too short");
    }
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        // The last stored line is the top one, so y = 0 starts Height - 1 lines after the offset.
        const std::uint8_t* row =
            bmp + offset + line * static_cast<std::size_t>(picture.Height - 1 - y);
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            const std::uint8_t* entry = bmp + 54 + 4 * std::size_t{row[x]};
            picture.Pixels.push_back({entry[2], entry[1], entry[0]});
        }
    }
    return picture;
}

TPicture BitmapPicture(const std::vector<std::uint8_t>& bmp) {
    return BitmapPicture(bmp.data(), bmp.size());
}

TPicture PreviewPicture(const std::string& path) {
    TOESHeader header{};
    TGreyTable table{};
    const auto view = view::ViewFile(path, header, table);
    if (!view.PreviewShown) throw std::runtime_error(path + ": no preview");
    return BitmapPicture(view.Bitmap.Data(), static_cast<std::size_t>(view.Bitmap.Size()));
}

TDecodedPng ReadPng(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The signature of 8 bytes and the IHDR chunk of 25 (length 4, type 4, data 13, checksum 4)
    // make 33, so bytes 24, 25 and 28 below exist.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        throw std::runtime_error(path + ": no PNG");
    }
    TDecodedPng png;
    // These come from the raw bytes because the pixels are converted to 8-bit RGB below, whatever
    // the file holds.
    png.BitDepth = bytes[24];
    png.ColourType = bytes[25];
    png.Interlace = bytes[28];
    // Steps from chunk to chunk: length, type and checksum add 12 bytes to the data. The loop
    // condition keeps the length and type readable, and the sum is formed as std::size_t so that a
    // large length does not wrap at 32 bits.
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = Get32(bytes.data() + at, true);
        if (std::memcmp(bytes.data() + at + 4, "PLTE", 4) == 0) png.PaletteEntries = length / 3;
        at += 12 + std::size_t{length};
    }

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        throw std::runtime_error(path + ": " + image.message);
    }
    // Must follow begin_read, which sets the format to the file's own, and precede PNG_IMAGE_SIZE,
    // which computes the buffer size from it.
    image.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error(path + ": " + image.message);
    }
    png.Picture.Width = static_cast<std::int32_t>(image.width);
    png.Picture.Height = static_cast<std::int32_t>(image.height);
    for (std::size_t k = 0; k + 2 < rgb.size(); k += 3) {
        png.Picture.Pixels.push_back({rgb[k], rgb[k + 1], rgb[k + 2]});
    }
    return png;
}

TPicture PlainAreaAverage(const TPicture& source, std::int32_t width, std::int32_t height) {
    const std::int64_t W = source.Width;
    const std::int64_t H = source.Height;
    const std::int64_t area = W * H;
    // The overlap of source pixel s with result pixel r along an axis of n source and m result
    // pixels, in units of 1/m of a source pixel: [s m, (s+1) m) against [r n, (r+1) n).
    const auto overlap = [](std::int64_t s, std::int64_t r, std::int64_t n, std::int64_t m) {
        // With n = 3 and m = 2, result pixel 0 covers [0, 3): source pixel 0 at [0, 2) shares 2
        // and source pixel 1 at [2, 4) shares 1, together n. Over both axes the weights of a
        // result pixel therefore sum to W * H, the divisor used below.
        return std::max<std::int64_t>(0,
                                      std::min((s + 1) * m, (r + 1) * n) - std::max(s * m, r * n));
    };
    TPicture result;
    result.Width = width;
    result.Height = height;
    for (std::int64_t j = 0; j < height; ++j) {
        for (std::int64_t i = 0; i < width; ++i) {
            std::int64_t red = 0, green = 0, blue = 0;
            // Visits just the source lines that touch result line j. For H = 3 and height = 2,
            // line j = 1 starts at 3 / 2 = 1 and takes y = 1 and 2.
            for (std::int64_t y = j * H / height; y < H && y * height < (j + 1) * H; ++y) {
                for (std::int64_t x = i * W / width; x < W && x * width < (i + 1) * W; ++x) {
                    const std::int64_t weight = overlap(x, i, W, width) * overlap(y, j, H, height);
                    const TColour& c =
                        source.At(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
                    red += weight * c.Red;
                    green += weight * c.Green;
                    blue += weight * c.Blue;
                }
            }
            const auto mean = [area](std::int64_t sum) {
                // Adds half the divisor before an integer division, avoiding floating point: a sum
                // of 5 over an area of 2 gives (10 + 2) / 4 = 3.
                return static_cast<std::uint8_t>((2 * sum + area) / (2 * area));
            };
            result.Pixels.push_back({mean(red), mean(green), mean(blue)});
        }
    }
    return result;
}

}  // namespace korimo::testing
