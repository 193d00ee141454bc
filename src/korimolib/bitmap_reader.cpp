/*
 * Validates a bitmap held in memory and returns a view of it, copying the colours but not the
 * lines. The header fields are read at fixed offsets, and whatever does not fit ends in
 * RaiseInvalid before the palette or a line is touched.
 */
#include "korimolib/bitmap_reader.h"

#include <cstring>

namespace korimo {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kSmallestInfoSize = 40;
constexpr std::uint32_t kPaletteEntries = 256;

std::uint32_t UInt32At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value = 0;
    // Copied because the offset may be unaligned for the type; the caller must have checked that
    // the bytes exist.
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

std::uint16_t UInt16At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

[[noreturn]] void RaiseInvalid() {
    throw EInvalidGraphic(rtl::kMsgInvalidBitmap);
}

}  // namespace

TIndexedImage ReadPaletteBitmap(const std::uint8_t* bytes, std::uint64_t count) {
    // The length is tested first, so that both letters can be read; the 54 bytes also cover each
    // header field below, the last of which ends at offset 50.
    if (count < kFileHeaderSize + kSmallestInfoSize || bytes[0] != 'B' || bytes[1] != 'M') {
        RaiseInvalid();
    }
    const std::uint64_t pixelOffset = UInt32At(bytes, 10);
    const std::uint64_t infoSize = UInt32At(bytes, 14);
    const auto width = static_cast<std::int32_t>(UInt32At(bytes, 18));
    const auto height = static_cast<std::int32_t>(UInt32At(bytes, 22));
    const std::uint16_t planes = UInt16At(bytes, 26);
    const std::uint16_t bitsPerPixel = UInt16At(bytes, 28);
    const std::uint32_t compression = UInt32At(bytes, 30);
    const std::uint32_t coloursUsed = UInt32At(bytes, 46);
    if (infoSize < kSmallestInfoSize || width < 0 || height < 0 || planes != 1 ||
        bitsPerPixel != 8 || compression != 0 || coloursUsed > kPaletteEntries) {
        RaiseInvalid();
    }
    const std::uint32_t entries = coloursUsed == 0 ? kPaletteEntries : coloursUsed;
    const std::uint64_t paletteOffset = kFileHeaderSize + infoSize;
    // Rounds up to a multiple of 4 (width 5 gives 8), in 64 bits so that neither this nor the
    // product with the height overflows.
    const std::uint64_t lineBytes = (std::uint64_t{static_cast<std::uint32_t>(width)} + 3) / 4 * 4;
    const std::uint64_t pixelBytes = lineBytes * static_cast<std::uint32_t>(height);
    // pixelOffset is compared with count before the subtraction, which would otherwise wrap around
    // to a huge unsigned number.
    if (paletteOffset + 4 * std::uint64_t{entries} > pixelOffset || pixelOffset > count ||
        pixelBytes > count - pixelOffset) {
        RaiseInvalid();
    }

    TIndexedImage image;
    image.Width = width;
    image.Height = height;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = bytes + paletteOffset + 4 * i;
        image.Colours[i] = {entry[2], entry[1], entry[0]};
    }
    // The lines are stored bottom-up: the top line is the last one.
    const std::uint8_t* lines = bytes + pixelOffset;
    image.Stride = -static_cast<std::ptrdiff_t>(lineBytes);
    // With 3 lines of 8 bytes the top line is at lines + 16, and Line(2) steps back to lines.
    // Height 0 is kept apart because height - 1 would point outside.
    image.Pixels = height > 0 ? lines + lineBytes * static_cast<std::uint32_t>(height - 1) : lines;
    return image;
}

}  // namespace korimo
