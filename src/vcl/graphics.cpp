#include "vcl/graphics.h"

#include <QFont>
#include <QPalette>
#include <QWidget>
#include <cstring>
#include <new>

#include "vcl/text.h"

namespace korimo::vcl {

void ApplyFont(QWidget& widget, const TFont& font) {
    QFont qfont(ToQString(font.Name));
    qfont.setPixelSize(font.Height);
    qfont.setBold(font.Bold);
    if (font.Width != 100) {
        qfont.setStretch(font.Width);
    }
    widget.setFont(qfont);

    QPalette palette = widget.palette();
    const QColor color = font.Color.ToQColor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, color);
        palette.setColor(group, QPalette::Text, color);
        palette.setColor(group, QPalette::ButtonText, color);
    }
    widget.setPalette(palette);
}

void ApplyColor(QWidget& widget, TColor color, QPalette::ColorRole role) {
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, role, color.ToQColor());
    }
    widget.setPalette(palette);
    widget.setAutoFillBackground(role == QPalette::Window);
}

namespace {

// An uncompressed 8-bit palette BMP file image: a 14-byte file header ("BM", size, pixel offset),
// an information header of at least 40 bytes, the palette of 4-byte entries blue, green, red,
// unused, and the lines bottom-up, each padded to a multiple of 4 bytes.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kSmallestInfoSize = 40;
constexpr std::uint32_t kPaletteEntries = 256;

std::uint32_t UInt32At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

std::uint16_t UInt16At(const std::uint8_t* bytes, std::size_t offset) {
    std::uint16_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

struct TPaletteBitmap {
    std::int32_t Width;
    std::int32_t Height;
    std::uint64_t LineBytes;  // the stored length of one line, padding included
    const std::uint8_t* Palette;
    std::uint32_t PaletteEntries;
    const std::uint8_t* Lines;  // the bottom line first
};

// The parts of the BMP file image bytes[0, count); raises EInvalidGraphic unless it is an
// uncompressed 8-bit palette bitmap whose palette and lines lie inside the bytes.
TPaletteBitmap ReadPaletteBitmap(const std::uint8_t* bytes, std::uint64_t count) {
    const auto invalid = [] { return EInvalidGraphic(kMsgInvalidBitmap); };
    if (count < kFileHeaderSize + kSmallestInfoSize || bytes[0] != 'B' || bytes[1] != 'M') {
        throw invalid();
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
        throw invalid();
    }
    const std::uint32_t entries = coloursUsed == 0 ? kPaletteEntries : coloursUsed;
    const std::uint64_t paletteOffset = kFileHeaderSize + infoSize;
    const std::uint64_t lineBytes = (std::uint64_t{static_cast<std::uint32_t>(width)} + 3) / 4 * 4;
    const std::uint64_t pixelBytes = lineBytes * static_cast<std::uint32_t>(height);
    if (paletteOffset + 4 * std::uint64_t{entries} > pixelOffset || pixelOffset > count ||
        pixelBytes > count - pixelOffset) {
        throw invalid();
    }
    return {width, height, lineBytes, bytes + paletteOffset, entries, bytes + pixelOffset};
}

}  // namespace

void TBitmap::LoadFromStream(rtl::TMemoryStream& stream) {
    const std::int64_t start =
        stream.Position() < stream.Size() ? stream.Position() : stream.Size();
    const auto* bytes = stream.Data() + start;
    const auto count = static_cast<std::uint64_t>(stream.Size() - start);
    stream.SetPosition(stream.Size());

    const TPaletteBitmap bitmap = ReadPaletteBitmap(bytes, count);
    if (bitmap.Width == 0 || bitmap.Height == 0) {
        image_ = QImage();
        return;
    }
    // The picture holds the palette indices as they are, one byte a pixel, and the palette as
    // its colour table: the lines are copied top-down and nothing is decoded.
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_Indexed8);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    QList<QRgb> colours(kPaletteEntries, qRgb(0, 0, 0));
    for (std::uint32_t i = 0; i < bitmap.PaletteEntries; ++i) {
        const std::uint8_t* entry = bitmap.Palette + 4 * i;
        colours[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    image.setColorTable(colours);
    const auto width = static_cast<std::size_t>(bitmap.Width);
    const auto pictureLineBytes = static_cast<std::size_t>(image.bytesPerLine());
    std::uint8_t* line = image.bits();
    for (std::int32_t y = bitmap.Height - 1; y >= 0; --y, line += pictureLineBytes) {
        std::memcpy(line, bitmap.Lines + static_cast<std::uint64_t>(y) * bitmap.LineBytes, width);
    }
    image_ = std::move(image);
}

}  // namespace korimo::vcl
