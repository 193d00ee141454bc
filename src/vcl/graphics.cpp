/*
 * Carries the program's own fonts, colours and bitmaps over to Qt. The two Apply functions change
 * a copy of the widget's palette and set it back, so roles they do not name keep their colours.
 * Loading a bitmap copies its indices and palette into a QImage that replaces the old picture only
 * once it is complete.
 */
#include "vcl/graphics.h"

#include <QFont>
#include <QPalette>
#include <QWidget>
#include <cstring>
#include <new>

#include "korimolib/bitmap_reader.h"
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
    // The disabled group is left out, so a disabled control keeps its own text colour.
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
    // A child widget paints no window background of its own unless this is on. For other roles it
    // is switched off.
    widget.setAutoFillBackground(role == QPalette::Window);
}

void TBitmap::LoadFromStream(rtl::TMemoryStream& stream) {
    // A position past the end counts as the end: with 100 bytes and position 120, start is 100 and
    // count 0.
    const std::int64_t start =
        stream.Position() < stream.Size() ? stream.Position() : stream.Size();
    const auto* bytes = stream.Data() + start;
    const auto count = static_cast<std::uint64_t>(stream.Size() - start);
    // Moved before the bytes are read, so the stream stands at its end even when reading throws.
    stream.SetPosition(stream.Size());

    const TIndexedImage bitmap = ReadPaletteBitmap(bytes, count);
    if (bitmap.Width == 0 || bitmap.Height == 0) {
        image_ = QImage();
        return;
    }
    // The picture holds the palette indices as they are, one byte a pixel, and the palette as
    // its colour table: the lines are copied and nothing is decoded.
    QImage image(bitmap.Width, bitmap.Height, QImage::Format_Indexed8);
    if (image.isNull()) {
        throw std::bad_alloc();
    }
    QList<QRgb> colours(static_cast<qsizetype>(bitmap.Colours.size()));
    for (std::size_t i = 0; i < bitmap.Colours.size(); ++i) {
        const TRgb& colour = bitmap.Colours[i];
        colours[static_cast<qsizetype>(i)] = qRgb(colour.Red, colour.Green, colour.Blue);
    }
    image.setColorTable(colours);
    const auto width = static_cast<std::size_t>(bitmap.Width);
    // Copied line by line because QImage pads its lines to a multiple of four bytes: a picture 5
    // pixels wide takes 8 bytes a line.
    for (std::int32_t y = 0; y < bitmap.Height; ++y) {
        std::memcpy(image.scanLine(y), bitmap.Line(y), width);
    }
    image_ = std::move(image);
}

}  // namespace korimo::vcl
