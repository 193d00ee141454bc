/*
 * Builds images from a file, a byte span, a moved stream or borrowed memory, and answers
 * bounds-checked queries on them. Each builder fills a local image: TakeHeader vets the header and
 * sets the size, PixelBytes derives the byte count from both, and the source is measured against
 * that count before its bytes are used. The caller's image is assigned last, so a false return or
 * an exception leaves it as it was.
 */
#include "inspect/raw_image.h"

#include <algorithm>

#include "korimolib/oes_reader.h"
#include "rtl/errors.h"

namespace korimo::inspect {

// At width 100, columns 90..120 become 90..100, while 101..120 become 101..100, which is empty and
// returned in the one default form.
TPixelRect TRawImage::Clip(TPixelRect rect) const {
    rect.x0 = std::max(rect.x0, 1);
    rect.y0 = std::max(rect.y0, 1);
    rect.x1 = std::min(rect.x1, width_);
    rect.y1 = std::min(rect.y1, height_);
    return rect.Empty() ? TPixelRect{} : rect;
}

// Size alone would let a four-byte integer pass for float, so the kind is compared too.
void TRawImage::CheckType(std::size_t size, bool isFloat) const {
    if (static_cast<int>(size) != BytesPerSample(header_.Typ) || isFloat != IsFloat())
        throw std::logic_error("TRawImage: values asked for in a type other than the image's");
}

double TRawImage::Value(int x, int y) const {
    if (x < 1 || x > width_ || y < 1 || y > height_)
        throw std::out_of_range("TRawImage::Value: the pixel lies outside the image");
    // At width 100, pixel (3, 2) has index 1 * 100 + 2 = 102.
    const std::size_t i =
        static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(width_) + (x - 1);
    return Visit([i](const auto* values) { return static_cast<double>(values[i]); });
}

bool TRawImage::TakeHeader(const TOESHeader& header) {
    if (!IsOESHeader(header) || BytesPerSample(header.Typ) == 0) return false;
    header_ = header;
    // The reader's loops run over the 16-bit Rows and Columns; either one not positive reads
    // no pixel.
    const auto rows = static_cast<std::int16_t>(header.dy);
    // A dx of 65636 gives 100 columns; 40000 turns into -25536 and leaves the image without
    // pixels.
    const auto columns = static_cast<std::int16_t>(header.dx);
    const bool any = rows > 0 && columns > 0;
    width_ = any ? columns : 0;
    height_ = any ? rows : 0;
    return true;
}

// 32767 x 32767 four-byte samples take 4294705156 bytes, more than an int holds, hence the wider
// types.
std::size_t TRawImage::PixelBytes() const {
    return static_cast<std::size_t>(Pixels()) * static_cast<std::size_t>(BytesPerSample(Typ()));
}

bool LoadRawImage(rtl::TByteFile& File, TRawImage& Image) {
    File.Seek(0);
    TOESHeader header;
    File.ReadBlock(&header, sizeof header);
    TRawImage image;
    if (!image.TakeHeader(header)) return false;
    const std::size_t bytes = image.PixelBytes();
    // No room beyond what the file holds, so a header that promises more allocates nothing in
    // proportion to the promise.
    if (File.Size() - static_cast<std::int64_t>(kOESHeaderSize) <
        static_cast<std::int64_t>(bytes)) {
        // Only a shortage ends here; bytes after the last pixel are ignored.
        rtl::RaiseEndOfFile();
    }
    std::uint8_t* pixels = image.pixels_.WriteSpan(bytes);
    File.ReadBlock(pixels, bytes);
    // The move replaces view_ too; a pointer left from an earlier view would hide the new pixels
    // from Bytes().
    Image = std::move(image);
    return true;
}

bool LoadRawImage(const std::string& Path, TRawImage& Image) {
    rtl::TByteFile file;
    if (!file.Open(Path)) return false;
    return LoadRawImage(file, Image);
}

bool RawImageFromBytes(std::span<const std::uint8_t> Bytes, TRawImage& Image) {
    if (Bytes.size() < kOESHeaderSize) rtl::RaiseEndOfFile();
    TOESHeader header;
    // Copied, since the span's start need not be aligned for a TOESHeader.
    std::memcpy(&header, Bytes.data(), sizeof header);
    TRawImage image;
    if (!image.TakeHeader(header)) return false;
    const std::size_t bytes = image.PixelBytes();
    // The unsigned subtraction cannot wrap, as shorter spans were turned away above.
    if (Bytes.size() - kOESHeaderSize < bytes) rtl::RaiseEndOfFile();
    image.pixels_.Write(Bytes.data() + kOESHeaderSize, bytes);
    Image = std::move(image);
    return true;
}

bool RawImageFromPixels(const TOESHeader& Header, rtl::TMemoryStream&& Pixels, TRawImage& Image) {
    TRawImage image;
    if (!image.TakeHeader(Header)) return false;
    if (Pixels.Size() < static_cast<std::int64_t>(image.PixelBytes()))
        throw std::logic_error("RawImageFromPixels: fewer pixels than the header's image");
    // Taken over only after both checks, so a refused stream stays with the caller intact.
    image.pixels_ = std::move(Pixels);
    Image = std::move(image);
    return true;
}

bool RawImageView(const TOESHeader& Header, std::span<const std::uint8_t> RawBytes,
                  TRawImage& Image) {
    TRawImage image;
    if (!image.TakeHeader(Header)) return false;
    if (RawBytes.size() < image.PixelBytes())
        throw std::logic_error("RawImageView: fewer bytes than the header's image");
    // Not null even for an image without pixels, so that the image is a view either way.
    static constexpr std::uint8_t kNone = 0;
    // kNone is static because the image keeps its address beyond this call.
    image.view_ = RawBytes.empty() ? &kNone : RawBytes.data();
    Image = std::move(image);
    return true;
}

TRawImage TRawImage::FromValues(std::int32_t Typ, int Width, int Height,
                                std::span<const std::uint8_t> RawBytes) {
    TOESHeader header{};
    header.dx = Width;
    header.dy = Height;
    header.Typ = Typ;
    header.Magic1 = kOESMagic1;
    header.Magic2 = kOESMagic2;
    TRawImage image;
    // The range is tested before TakeHeader, which would cut a width of 65546 to 10 without
    // complaint.
    if (Width < 0 || Height < 0 || Width > 32767 || Height > 32767 || !image.TakeHeader(header))
        throw std::logic_error("TRawImage::FromValues: unsupported type or size");
    // Unlike the loaders, this refuses surplus bytes as well.
    if (RawBytes.size() != image.PixelBytes())
        throw std::logic_error("TRawImage::FromValues: byte count does not match the size");
    image.pixels_.Write(RawBytes.data(), RawBytes.size());
    return image;
}

}  // namespace korimo::inspect
