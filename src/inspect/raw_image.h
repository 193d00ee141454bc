// An OES image held in memory as the file has it: the header, then dx x dy raw values of its
// pixel type, rows in the file's order. Nothing is converted: Typ 4 holds unsigned 8-bit values,
// Typ 9 signed 16-bit ones, Typ 32 and 34 float32 ones (little-endian, as the host).
//
// Coordinates everywhere in the image window's core: x = column 1..Width from the first pixel of
// a row, y = row 1..Height from the first row of the file. A pixel's centre lies at whole
// numbers; pixel (x, y) covers x - 0.5 .. x + 0.5 and y - 0.5 .. y + 0.5.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "korimolib/oes_header.h"
#include "rtl/byte_file.h"
#include "rtl/memory_stream.h"

namespace korimo::inspect {

// An inclusive rectangle of pixels, corners in image coordinates.
struct TPixelRect {
    int x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    bool Empty() const { return x1 < x0 || y1 < y0; }
    // The same pixels with x0 <= x1 and y0 <= y1, for corners given in any order.
    TPixelRect Ordered() const {
        return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    }
    std::int64_t Pixels() const {
        return Empty() ? 0 : std::int64_t{x1 - x0 + 1} * std::int64_t{y1 - y0 + 1};
    }
};

class TRawImage {
public:
    TRawImage() = default;
    TRawImage(TRawImage&&) noexcept = default;
    TRawImage& operator=(TRawImage&&) noexcept = default;

    const TOESHeader& Header() const { return header_; }
    std::int32_t Typ() const { return header_.Typ; }
    bool IsFloat() const { return header_.Typ == 32 || header_.Typ == 34; }
    // The size as the viewer takes it: the low 16 bits of dx and dy; an image whose low 16 bits
    // of either are 0 or have bit 15 set has no pixels (Width and Height are then both 0).
    int Width() const { return width_; }
    int Height() const { return height_; }
    std::int64_t Pixels() const { return std::int64_t{width_} * height_; }
    TPixelRect Whole() const { return {1, 1, width_, height_}; }

    // The rectangle (x0 <= x1, y0 <= y1, else empty) clipped to the image; an empty one is
    // TPixelRect{}.
    TPixelRect Clip(TPixelRect rect) const;

    // The raw values, row after row; T must be the type of Typ (std::uint8_t for 4, std::int16_t
    // for 9, float for 32 and 34), else std::logic_error.
    template <class T>
    const T* Values() const {
        CheckType(sizeof(T), std::is_floating_point_v<T>);
        return reinterpret_cast<const T*>(Bytes());
    }

    // The raw value at (x, y), 1-based; std::out_of_range outside the image.
    double Value(int x, int y) const;

    // Calls f with the typed pointer to the values (const std::uint8_t*, const std::int16_t* or
    // const float*): one dispatch per call, none per pixel.
    template <class F>
    decltype(auto) Visit(F&& f) const {
        switch (header_.Typ) {
            case 4:
                return f(Values<std::uint8_t>());
            case 9:
                return f(Values<std::int16_t>());
            default:
                return f(Values<float>());
        }
    }

    // Builds an image of the given type and size from its raw values (width * height values of
    // the type's size, row after row), with a header that passes the recognition test. For tests
    // and generated images; std::logic_error on an unsupported type or a wrong byte count.
    static TRawImage FromValues(std::int32_t Typ, int Width, int Height,
                                std::span<const std::uint8_t> RawBytes);

    // An image that shows values held elsewhere, without a copy: RawBytes, the values of Header's
    // image (its type; the size as TakeHeader takes it), row after row, must stay unchanged and
    // alive as long as the image (and an image moved from it) is used. For measuring pixels that
    // another owner holds: a numpy array, a file read into memory. False, quietly, for a header
    // that is no OES header or of an unsupported type; std::logic_error when RawBytes holds fewer
    // bytes than the image.
    friend bool RawImageView(const TOESHeader& Header, std::span<const std::uint8_t> RawBytes,
                             TRawImage& Image);

private:
    friend bool LoadRawImage(rtl::TByteFile& File, TRawImage& Image);
    friend bool RawImageFromBytes(std::span<const std::uint8_t> Bytes, TRawImage& Image);
    friend bool RawImageFromPixels(const TOESHeader& Header, rtl::TMemoryStream&& Pixels,
                                   TRawImage& Image);
    void CheckType(std::size_t size, bool isFloat) const;
    // Takes the header: false when it is no OES header or of an unsupported type.
    bool TakeHeader(const TOESHeader& header);
    std::size_t PixelBytes() const;
    const std::uint8_t* Bytes() const { return view_ != nullptr ? view_ : pixels_.Data(); }

    TOESHeader header_{};
    int width_ = 0;
    int height_ = 0;
    rtl::TMemoryStream pixels_;           // the values, when the image holds them
    const std::uint8_t* view_ = nullptr;  // the values held elsewhere (RawImageView)
};

// Reads the open file from its start, as the reader does: false, quietly, when it holds no OES
// header or an unsupported pixel type; EInOutError "Lesen nach Dateiende (EOF)" when the file
// ends before the header or before the last pixel. Image is changed only on success.
bool LoadRawImage(rtl::TByteFile& File, TRawImage& Image);

// The same for the file at Path; also false when it cannot be opened.
bool LoadRawImage(const std::string& Path, TRawImage& Image);

// The same from the bytes of a whole file.
bool RawImageFromBytes(std::span<const std::uint8_t> Bytes, TRawImage& Image);

// See TRawImage: an image of Header that shows RawBytes without a copy.
bool RawImageView(const TOESHeader& Header, std::span<const std::uint8_t> RawBytes,
                  TRawImage& Image);

// The image of Header whose pixel area the reader has kept (ReadOESFileKeepingPixels): Pixels is
// taken over, not copied. False, quietly, for a header that is no OES header or of an unsupported
// pixel type; std::logic_error when Pixels holds fewer bytes than the header's image.
bool RawImageFromPixels(const TOESHeader& Header, rtl::TMemoryStream&& Pixels, TRawImage& Image);

}  // namespace korimo::inspect
