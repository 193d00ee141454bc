#include "export/png_file.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <exception>
#include <string>

#include "rtl/errors.h"

namespace korimo::exporter {

namespace {

// Where libpng's bytes go, and the first error met on the way.
struct TPngSink {
    rtl::TAtomicFile* File = nullptr;
    std::exception_ptr Error;
};

// libpng's error handler: keeps the first error and jumps back to WriteLayout's setjmp.
[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
    if (!sink->Error) {
        try {
            sink->Error = std::make_exception_ptr(
                rtl::EOutputError(rtl::WithDetail(rtl::kMsgCannotWritePng, message)));
        } catch (...) {
            sink->Error = std::make_exception_ptr(rtl::EOutOfMemory(rtl::kMsgOutOfMemory));
        }
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
    try {
        sink->File->Write(data, size);
    } catch (...) {
        sink->Error = std::current_exception();
    }
    if (sink->Error) png_error(png, "write");
}

void OnPngFlush(png_structp) {}

// The lines to write: line y starts at Top + y * Stride. Colours: the palette of a palette
// image, null for RGB.
struct TPngLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    int ColourType = PNG_COLOR_TYPE_RGB;
    const std::uint8_t* Top = nullptr;
    std::ptrdiff_t Stride = 0;
    const TColourTable* Colours = nullptr;
};

// The libpng calls. libpng reports an error by a long jump back to the setjmp here, so nothing
// in this frame has a destructor.
bool WriteLayout(png_structp png, png_infop info, const TPngLayout& layout) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.Width),
                 static_cast<png_uint_32>(layout.Height), 8, layout.ColourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.Colours != nullptr) {
        png_color palette[256];
        for (int i = 0; i < 256; ++i) {
            const TRgb& c = (*layout.Colours)[static_cast<std::size_t>(i)];
            palette[i] = {c.Red, c.Green, c.Blue};
        }
        png_set_PLTE(png, info, palette, 256);
        // Palette indices do not gain from the prediction filters.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else {
        // Scaled previews: the difference to the left neighbour alone compresses within a few per
        // cent of libpng's trial of every filter on every line, at a fraction of its cost.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    // Previews of exposures are noise over a smooth sky, where deflate's search for long matches
    // finds little: run-length matching compresses them within a few per cent of the default
    // and in a fraction of its time (a 2048 x 2048 preview: under half).
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    for (std::int32_t y = 0; y < layout.Height; ++y) {
        png_write_row(png, layout.Top + y * layout.Stride);
    }
    png_write_end(png, info);
    return true;
}

void WritePng(rtl::TAtomicFile& file, const TPngLayout& layout) {
    TPngSink sink;
    sink.File = &file;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
    if (png == nullptr) rtl::RaiseOutOfMemory();
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        rtl::RaiseOutOfMemory();
    }
    png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
    const bool written = WriteLayout(png, info, layout);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        if (sink.Error) std::rethrow_exception(sink.Error);
        throw rtl::EOutputError(rtl::kMsgCannotWritePng);
    }
}

}  // namespace

void WriteGreyPng(rtl::TAtomicFile& file, const TGreyImage& image) {
    TPngLayout layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.ColourType = PNG_COLOR_TYPE_GRAY;
    layout.Top = image.Pixels;
    layout.Stride = image.Width;
    WritePng(file, layout);
}

void WritePalettePng(rtl::TAtomicFile& file, const TIndexedImage& image) {
    TPngLayout layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.ColourType = PNG_COLOR_TYPE_PALETTE;
    layout.Top = image.Pixels;
    layout.Stride = image.Stride;
    layout.Colours = &image.Colours;
    WritePng(file, layout);
}

void WriteRgbPng(rtl::TAtomicFile& file, const TRgbImage& image) {
    TPngLayout layout;
    layout.Width = image.Width;
    layout.Height = image.Height;
    layout.ColourType = PNG_COLOR_TYPE_RGB;
    layout.Top = image.Pixels.data();
    layout.Stride = std::ptrdiff_t{3} * image.Width;
    WritePng(file, layout);
}

}  // namespace korimo::exporter
