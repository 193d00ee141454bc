#include "vcl/graphics.h"

#include <QFont>
#include <QPalette>
#include <QWidget>
#include <cstring>

#include "vcl/text.h"

namespace vcl {

void ApplyFont(QWidget& widget, const TFont& font) {
    QFont qfont(ToQString(font.Name));
    qfont.setPixelSize(font.Height);
    qfont.setBold(font.Bold);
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

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoWidthOffset = kFileHeaderSize + 4;
constexpr std::size_t kInfoHeightOffset = kFileHeaderSize + 8;

std::int32_t Int32At(const std::uint8_t* bytes, std::size_t offset) {
    std::int32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

}  // namespace

void TBitmap::LoadFromStream(rtl::TMemoryStream& stream) {
    const std::int64_t start =
        stream.Position() < stream.Size() ? stream.Position() : stream.Size();
    const auto* bytes = stream.Data() + start;
    const auto count = static_cast<std::size_t>(stream.Size() - start);
    stream.SetPosition(stream.Size());

    const bool isBmp = count >= kInfoHeightOffset + 4 && bytes[0] == 'B' && bytes[1] == 'M';
    if (!isBmp) {
        throw EInvalidGraphic(kMsgInvalidBitmap);
    }
    // Qt's reader refuses a bitmap without pixels; here it is the empty picture.
    if (Int32At(bytes, kInfoWidthOffset) == 0 || Int32At(bytes, kInfoHeightOffset) == 0) {
        image_ = QImage();
        return;
    }
    QImage image;
    if (!image.loadFromData(QByteArrayView(bytes, static_cast<qsizetype>(count)), "BMP")) {
        throw EInvalidGraphic(kMsgInvalidBitmap);
    }
    image_ = std::move(image);
}

}  // namespace vcl
