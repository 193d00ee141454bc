#include "view/file_view.h"

#include <new>
#include <utility>

#include "korimodef/korimodef.h"
#include "korimolib/display_range.h"
#include "korimolib/file_kind.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_reader.h"
#include "korimolib/preview_bitmap.h"
#include "rtl/errors.h"
#include "view/summary_lines.h"

namespace korimo::view {

float ChooseZoom(std::int16_t dx) {
    float zoom = 1.0f;
    if (dx >= 290) zoom = 1.1f;
    if (dx >= 500) zoom = 0.5f;
    return zoom;
}

namespace {

void ShowOnly(TFileViewResult& result, std::string line) {
    result.MemoCleared = true;
    result.MemoLines.assign(1, std::move(line));
}

void RunFileView(const std::string& path, TOESHeader& header, TGreyTable& table,
                 const std::function<void()>& afterDetection, TRecognition recognition,
                 TFileViewResult& result) {
    if (recognition == TRecognition::KindDetection) {
        if (!IsOESFile(path)) {
            ShowOnly(result, rtl::kNotOESLine);
            return;
        }
    } else if (const TOESCheck check = CheckOESFile(path); !check.IsOESFile()) {
        ShowOnly(result, RefusalLine(check));
        return;
    }
    if (afterDetection) afterDetection();

    float zoom = 1.0f;
    rtl::TMemoryStream samples;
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
    ReadOESFile(path, samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe, integration,
                temperature, remarks, header, failed);
    if (failed) {
        // The file changed since it was recognised, or its pixel type is not one we show.
        ShowOnly(result, RefusalLineAfterFailedRead(path));
        return;
    }

    zoom = ChooseZoom(columns);
    std::int16_t low = 0;
    std::int16_t high = 0;
    FindDisplayRange(samples, rows, columns, low, high);
    rtl::TMemoryStream bitmap;
    samples.SetPosition(0);
    BuildGreyTable(table, low, high, 0, 255);
    WritePreviewBitmap(samples, GreyPalette, rows, columns, zoom, table, bitmap);
    bitmap.SetPosition(0);
    result.Bitmap = std::move(bitmap);

    result.PreviewShown = true;
    result.HeaderButtonEnabled = true;
    result.MemoCleared = true;
    AddSummaryLines(path, columns, rows, integration, temperature, header, result.MemoLines);
}

}  // namespace

TFileViewResult ViewFile(const std::string& path, TOESHeader& header, TGreyTable& table,
                         const std::function<void()>& afterDetection, TRecognition recognition) {
    TFileViewResult result;
    try {
        RunFileView(path, header, table, afterDetection, recognition, result);
    } catch (const rtl::ERtlError&) {
        result.Error = std::current_exception();
    } catch (const std::bad_alloc&) {
        result.Error = std::make_exception_ptr(rtl::EOutOfMemory(rtl::kMsgOutOfMemory));
    }
    return result;
}

TFileViewResult ViewFile(const std::string& path, const std::function<void()>& afterDetection) {
    return ViewFile(path, Header, GreyTable, afterDetection);
}

}  // namespace korimo::view
