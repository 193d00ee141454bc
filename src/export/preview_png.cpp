#include "export/preview_png.h"

#include <cstdint>
#include <stdexcept>

#include "export/oes_input.h"
#include "export/png_file.h"
#include "korimodef/korimodef.h"
#include "korimolib/bitmap_reader.h"
#include "korimolib/display_range.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_check.h"
#include "korimolib/oes_header.h"
#include "korimolib/oes_reader.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/atomic_file.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace korimo::exporter {

namespace {

// The image's grey image at its own size: its samples in Samples, and Image drawing each in the
// colour of its grey index (the grey table of the file's display range, GreyPalette's colours as
// the preview bitmap holds them; a sample that the reader could not convert has grey index 0).
struct TGreyImage {
    rtl::TMemoryStream Samples;
    TValueImage Image;
};

TGreyImage ReadGreyImage(const std::string& inputPath) {
    const TOESCheck check = CheckOESFile(inputPath);
    if (!check.IsOESFile()) Refuse(check);

    TGreyImage grey;
    rtl::TMemoryStream& samples = grey.Samples;
    TOESHeader header{};
    std::int16_t rows = 0;
    std::int16_t columns = 0;
    std::int16_t minSample = 0;
    std::int16_t maxSample = 0;
    float yeMoDa = 0;
    float hoMiSe = 0;
    float integration = 0;
    float temperature = 0;
    TRemarks remarks;
    bool failed = true;
    ReadOESFileTolerant(inputPath, samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe,
                        integration, temperature, remarks, header, failed);
    if (failed) RefuseAfterFailedRead(inputPath);
    if (rows < 1 || columns < 1) throw EEmptyPreview(rtl::kMsgNoPixels);

    std::int16_t low = 0;
    std::int16_t high = 0;
    FindDisplayRangeWithoutGaps(samples, rows, columns, low, high);
    TGreyTable table{};
    BuildGreyTable(table, low, high, 0, 255);
    TGreyIndices indices;
    FillGreyIndices(table, indices);

    grey.Image.Width = columns;
    grey.Image.Height = rows;
    grey.Image.Pixels = reinterpret_cast<const std::uint16_t*>(samples.Data());
    grey.Image.Stride = columns;
    for (std::size_t v = 0; v < indices.size(); ++v) {
        const auto& [red, green, blue] = GreyPalette[indices[v]];
        grey.Image.Colours[v] = {BitmapComponent(red), BitmapComponent(green),
                                 BitmapComponent(blue)};
    }
    return grey;
}

void WriteScaledPng(const std::string& inputPath, const std::string& outputPath, int maxSize,
                    bool overwrite, rtl::TFolderSyncs* folders, rtl::TDurability durability) {
    const TGreyImage grey = ReadGreyImage(inputPath);
    const TRgbImage scaled =
        ScaleDown(grey.Image, FitWithin(grey.Image.Width, grey.Image.Height, maxSize));
    rtl::TAtomicFile file(outputPath, durability);
    file.Open();
    WriteRgbPng(file, scaled);
    file.Commit(overwrite, folders);
}

}  // namespace

void WritePreviewPng(const std::string& inputPath, const std::string& outputPath, int maxSize,
                     bool overwrite, rtl::TFolderSyncs* folders, rtl::TDurability durability) {
    if (maxSize < 0) throw std::invalid_argument("WritePreviewPng: maxSize below 0");
    if (maxSize > 0) {
        WriteScaledPng(inputPath, outputPath, maxSize, overwrite, folders, durability);
        return;
    }
    TOESHeader header{};
    TGreyTable table{};
    const view::TFileViewResult view =
        view::ViewFile(inputPath, header, table, nullptr, view::TRecognition::OESTest);
    if (!view.PreviewShown) {
        if (view.Error) std::rethrow_exception(view.Error);
        // The view's line for the refusal is RefusalLine of its test: the refusal of that test.
        RefuseAfterFailedRead(inputPath);
    }
    // An error after the preview was made, in the summary lines (a date that is no number), is
    // the memo's business: the bitmap is complete.
    const TIndexedImage image =
        ReadPaletteBitmap(view.Bitmap.Data(), static_cast<std::uint64_t>(view.Bitmap.Size()));
    if (image.Width == 0 || image.Height == 0) throw EEmptyPreview(rtl::kMsgEmptyPreview);

    rtl::TAtomicFile file(outputPath, durability);
    file.Open();
    WritePalettePng(file, image);
    file.Commit(overwrite, folders);
}

}  // namespace korimo::exporter
