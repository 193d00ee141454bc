#include "export/preview_png.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "export/atomic_file.h"
#include "export/png_file.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_header.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace korimo::exporter {

namespace {

std::int32_t ReadLE32(const std::uint8_t* at) {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

}  // namespace

TIndexedImage PreviewImageOf(const rtl::TMemoryStream& bitmap) {
    // Bytes 18..25 hold the width S and the height H, bytes 54..1077 the palette as blue, green,
    // red and a zero byte, and the S x H pixels follow from 1078 on, the bottom line first.
    if (bitmap.Size() < kBitmapPixelOffset) rtl::RaiseStreamRead();
    const std::uint8_t* bytes = bitmap.Data();
    TIndexedImage image;
    image.Width = ReadLE32(bytes + 18);
    image.Height = ReadLE32(bytes + 22);
    if (image.Width < 0 || image.Height < 0 ||
        bitmap.Size() < kBitmapPixelOffset + std::int64_t{image.Width} * image.Height) {
        rtl::RaiseStreamRead();
    }
    for (std::size_t i = 0; i < image.Colours.size(); ++i) {
        const std::uint8_t* entry = bytes + 54 + 4 * i;
        image.Colours[i] = {entry[2], entry[1], entry[0]};
    }
    image.Stride = -std::ptrdiff_t{image.Width};
    image.Pixels = bytes + kBitmapPixelOffset +
                   std::int64_t{image.Width} * std::max<std::int32_t>(image.Height - 1, 0);
    return image;
}

void WritePreviewPng(const std::string& inputPath, const std::string& outputPath, int maxSize,
                     bool overwrite, TFolderSyncs* folders) {
    if (maxSize < 0) throw std::invalid_argument("WritePreviewPng: maxSize below 0");
    TOESHeader header{};
    TGreyTable table{};
    const view::TFileViewResult view = view::ViewFile(inputPath, header, table);
    if (!view.PreviewShown) {
        if (view.Error) std::rethrow_exception(view.Error);
        throw ERefusedFile(view.MemoLines.empty() ? view::kNotOESLine : view.MemoLines.front());
    }
    // An error after the preview was made, in the summary lines (a date that is no number), is
    // the memo's business: the bitmap is complete.
    const TIndexedImage image = PreviewImageOf(view.Bitmap);
    if (image.Width == 0 || image.Height == 0) throw EEmptyPreview(kMsgEmptyPreview);

    TAtomicFile file(outputPath);
    file.Open();
    if (maxSize == 0) {
        WritePalettePng(file, image);
    } else {
        WriteRgbPng(file, ScaleDown(image, FitWithin(image.Width, image.Height, maxSize)));
    }
    file.Commit(overwrite, folders);
}

}  // namespace korimo::exporter
