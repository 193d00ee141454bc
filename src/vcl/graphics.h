// Colours, fonts and the bitmap object.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <cstdint>
#include <string>

#include "rtl/memory_stream.h"

class QWidget;

namespace korimo::vcl {

struct TColor {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;

    QColor ToQColor() const { return QColor(R, G, B); }
    friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clBlack{0x00, 0x00, 0x00};
inline constexpr TColor clNavy{0x00, 0x00, 0x80};
inline constexpr TColor clTeal{0x00, 0x80, 0x80};
inline constexpr TColor clRed{0xFF, 0x00, 0x00};
inline constexpr TColor clYellow{0xFF, 0xFF, 0x00};
inline constexpr TColor clSilver{0xC0, 0xC0, 0xC0};
inline constexpr TColor clBlue{0x00, 0x00, 0xFF};
// The window text colour of the desktop the program was designed for.
inline constexpr TColor clWindowText = clBlack;

// A font: face name (Windows-1252), character height in pixels, weight, colour, and the width of
// its characters in per cent of the face's own (the face is condensed below 100).
struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = 13;
    bool Bold = false;
    TColor Color = clWindowText;
    int Width = 100;
};

// Gives widget the face, pixel size and weight of font, and its colour as the colour of text
// on the widget (window text, text, button text).
void ApplyFont(QWidget& widget, const TFont& font);

// Makes color the widget's colour in role: the background of a window (QPalette::Window) or of
// a text box (QPalette::Base).
void ApplyColor(QWidget& widget, TColor color, QPalette::ColorRole role);

// A bitmap in memory.
class TBitmap {
public:
    // Reads the BMP file image that starts at the stream's position (ReadPaletteBitmap) and moves
    // the position to the stream's end. A bitmap of width or height 0 is the empty picture.
    // Raises EInvalidGraphic when the bytes are no uncompressed 8-bit palette BMP file image with
    // its palette and lines inside the stream, and std::bad_alloc when there is no memory for the
    // picture. The picture is an 8-bit indexed image with the palette as its colour table.
    void LoadFromStream(rtl::TMemoryStream& stream);

    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }

private:
    QImage image_;
};

}  // namespace korimo::vcl
