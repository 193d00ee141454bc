/*
 * Turns a file path into a preview bitmap and memo lines in two steps joined by one TLoadedFile.
 * LoadFile recognises the file, reads it and finds its display range; RenderFileView makes the
 * bitmap and the summary from that, then empties the sample stream. loaded.Read is the gate
 * between them: it is set at the end of a successful read, and ViewFile skips the rendering
 * without it. A refusal becomes a single memo line, while rtl errors and exhausted memory go into
 * result.Error.
 */
#include "view/file_view.h"

#include <new>
#include <stdexcept>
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
    // Both tests run and the later one wins: 600 first gets 1.1, then 0.5, so swapping the two
    // lines would leave it at 1.1.
    if (dx >= 500) zoom = 0.5f;
    return zoom;
}

namespace {

void ShowOnly(TFileViewResult& result, std::string line) {
    result.MemoCleared = true;
    result.MemoLines.assign(1, std::move(line));
}

// Runs step, turning an rtl error or exhausted memory into result.Error.
template <class F>
void Reporting(TFileViewResult& result, F&& step) {
    // Other exceptions, such as the std::logic_error for options that keep neither samples nor
    // pixels, pass through to the caller.
    try {
        step();
    } catch (const rtl::ERtlError&) {
        result.Error = std::current_exception();
    } catch (const std::bad_alloc&) {
        result.Error = std::make_exception_ptr(rtl::EOutOfMemory(rtl::kMsgOutOfMemory));
    }
}

void RunLoad(const std::string& path, TOESHeader& header, const TViewOptions& options,
             TLoadedFile& loaded, TFileViewResult& result) {
    if (options.recognition == TRecognition::KindDetection) {
        if (!IsOESFile(path)) {
            ShowOnly(result, rtl::kNotOESLine);
            return;
        }
    } else if (const TOESCheck check = CheckOESFile(path); !check.IsOESFile()) {
        ShowOnly(result, RefusalLine(check));
        return;
    }
    if (options.afterDetection) options.afterDetection();

    std::int16_t minSample = 0;
    std::int16_t maxSample = 0;
    float yeMoDa = 0;
    float hoMiSe = 0;
    TRemarks remarks;
    bool failed = true;
    if (!options.keepSamples) {
        if (!options.keepPixels) throw std::logic_error("LoadFile: neither samples nor pixels");
        TSampleCounts counts;
        ReadOESFileCounting(path, loaded.Pixels, counts, loaded.Rows, loaded.Columns, minSample,
                            maxSample, yeMoDa, hoMiSe, loaded.Integration, loaded.Temperature,
                            remarks, header, failed);
        if (failed) {
            ShowOnly(result, RefusalLineAfterFailedRead(path));
            return;
        }
        counts.Cuts(loaded.Low, loaded.High);
        loaded.Header = header;
        // Set last: an exception in an earlier step leaves Read false, and LoadFile then empties
        // the streams.
        loaded.Read = true;
        return;
    }
    if (options.keepPixels) {
        ReadOESFileKeepingPixels(path, loaded.Samples, loaded.Pixels, loaded.Rows, loaded.Columns,
                                 minSample, maxSample, yeMoDa, hoMiSe, loaded.Integration,
                                 loaded.Temperature, remarks, header, failed);
    } else {
        ReadOESFile(path, loaded.Samples, loaded.Rows, loaded.Columns, minSample, maxSample, yeMoDa,
                    hoMiSe, loaded.Integration, loaded.Temperature, remarks, header, failed);
    }
    if (failed) {
        // The file changed since it was recognised, or its pixel type is not one we show.
        ShowOnly(result, RefusalLineAfterFailedRead(path));
        return;
    }
    FindDisplayRange(loaded.Samples, loaded.Rows, loaded.Columns, loaded.Low, loaded.High);
    loaded.Header = header;
    loaded.Read = true;
}

void RunRender(const std::string& path, TLoadedFile& loaded, TGreyTable& table,
               TFileViewResult& result) {
    const float zoom = ChooseZoom(loaded.Columns);
    rtl::TMemoryStream bitmap;
    loaded.Samples.SetPosition(0);
    BuildGreyTable(table, loaded.Low, loaded.High, 0, 255);
    WritePreviewBitmap(loaded.Samples, GreyPalette, loaded.Rows, loaded.Columns, zoom, table,
                       bitmap);
    bitmap.SetPosition(0);
    result.Bitmap = std::move(bitmap);

    // These fields are set only once the bitmap is complete, so an error above leaves the memo
    // untouched; one in AddSummaryLines leaves the preview marked as shown, with Error set beside
    // it.
    result.PreviewShown = true;
    result.HeaderButtonEnabled = true;
    result.MemoCleared = true;
    AddSummaryLines(path, loaded.Columns, loaded.Rows, loaded.Integration, loaded.Temperature,
                    loaded.Header, result.MemoLines);
}

}  // namespace

TFileViewResult LoadFile(const std::string& path, TOESHeader& header, const TViewOptions& options,
                         TLoadedFile& loaded) {
    loaded = TLoadedFile();
    TFileViewResult result;
    Reporting(result, [&] { RunLoad(path, header, options, loaded, result); });
    // Only the two streams are emptied; the other fields are not reset after a failed read, so
    // Read must be tested before they are used.
    if (!loaded.Read) {
        // Nothing of a file that was not read whole is kept.
        loaded.Samples = rtl::TMemoryStream();
        loaded.Pixels = rtl::TMemoryStream();
    }
    return result;
}

void RenderFileView(const std::string& path, TLoadedFile& loaded, TGreyTable& table,
                    TFileViewResult& result) {
    // Two bytes per sample: 256 rows of 256 columns need 131072 bytes. A zero or negative size
    // needs none, so the size test below passes even with an empty stream.
    const std::int64_t samples =
        loaded.Rows > 0 && loaded.Columns > 0 ? std::int64_t{loaded.Rows} * loaded.Columns * 2 : 0;
    // A second call with the same loaded throws here unless the image is empty, as the first call
    // released the samples; so does a load with keepSamples off.
    if (!loaded.Read || loaded.Samples.Size() < samples)
        throw std::logic_error("RenderFileView: the file was not read with its samples");
    Reporting(result, [&] { RunRender(path, loaded, table, result); });
    // The samples served the preview alone: drawn or failed, they go.
    loaded.Samples = rtl::TMemoryStream();
}

TFileViewResult ViewFile(const std::string& path, TOESHeader& header, TGreyTable& table,
                         const TViewOptions& options, TLoadedFile& loaded) {
    TFileViewResult result = LoadFile(path, header, options, loaded);
    if (loaded.Read) RenderFileView(path, loaded, table, result);
    return result;
}

TFileViewResult ViewFile(const std::string& path, TOESHeader& header, TGreyTable& table,
                         const std::function<void()>& afterDetection, TRecognition recognition) {
    TLoadedFile loaded;
    // The braces fill TViewOptions by position, so the order of its fields matters; keepSamples,
    // left out, stays true, which the rendering needs.
    return ViewFile(path, header, table, {afterDetection, recognition, false}, loaded);
}

TFileViewResult ViewFile(const std::string& path, const std::function<void()>& afterDetection) {
    // Header and GreyTable are shared by all calls of this overload, so such calls must not
    // overlap on several threads.
    return ViewFile(path, Header, GreyTable, afterDetection);
}

}  // namespace korimo::view
