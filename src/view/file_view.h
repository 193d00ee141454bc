// One file's road from its path to what the main window shows: kind detection, reader, zoom
// choice, display range, grey table, preview bitmap and the summary lines. Used by the windows,
// by korimo-cli and by the PNG export; none does more than show the result.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "korimolib/grey_table.h"
#include "korimolib/oes_check.h"
#include "korimolib/oes_header.h"
#include "rtl/memory_stream.h"

namespace korimo::view {

// The zoom factor for an image dx samples wide: 1.0 below 290, 1.1 (as a float) below 500,
// 0.5 from 500 on.
float ChooseZoom(std::int16_t dx);

// How a view tells that the file is an OES file: by the main window's kind detection
// (DetectFileKind, which gives files of four sizes to other kinds before it looks at the header),
// or by the OES test of Korimo's own commands (CheckOESFile: the two magic numbers, whatever the
// size). A file refused by the OES test gets the line that says why.
enum class TRecognition { KindDetection, OESTest };

struct TFileViewResult {
    // What the main window shows after the run.
    bool PreviewShown = false;         // the image control is visible
    bool HeaderButtonEnabled = false;  // "Header anzeigen" is enabled
    // True when the run cleared the memo: the memo then holds exactly MemoLines. False when the
    // run ended before touching the memo, which keeps what it showed before.
    bool MemoCleared = false;
    std::vector<std::string> MemoLines;  // Windows-1252
    // The BMP file image of the preview, when a new one was made (PreviewShown).
    rtl::TMemoryStream Bitmap;
    // The error that ended the run, if any: one of the rtl::ERtlError types. The steps done
    // before it keep their effect, as described by the fields above.
    std::exception_ptr Error;
};

// What the loading step of a view reads from a file, once: what the preview and the image window
// are both made from.
struct TLoadedFile {
    // The reader converted the whole image and its display range was found: the fields below
    // hold them. False after a refusal or an error.
    bool Read = false;
    TOESHeader Header{};  // the header as the reader read it
    std::int16_t Rows = 0;
    std::int16_t Columns = 0;
    float Integration = 0;
    float Temperature = 0;
    // The samples (SampleStream) while the preview is made, when kept; released once it is.
    rtl::TMemoryStream Samples;
    std::int16_t Low = 0;  // the display range of the samples (FindDisplayRange)
    std::int16_t High = 0;
    // The pixel area as the file holds it, Rows x Columns values of the pixel type, when the view
    // was asked to keep it; else empty.
    rtl::TMemoryStream Pixels;
};

struct TViewOptions {
    // Runs between the recognition and the reading: tests use it to change the file underneath.
    std::function<void()> afterDetection;
    TRecognition recognition = TRecognition::KindDetection;
    // Keep the pixel area in TLoadedFile::Pixels, read with the rest in the same pass.
    bool keepPixels = false;
    // Keep the samples for the preview. Without them (only with the pixels kept) the samples are
    // counted for the display range as they are converted, and no stream of them is made: what
    // the image window needs of a file it reads alone.
    bool keepSamples = true;
};

// The loading step: the recognition, the reader (which fills header) and the display range, into
// loaded. A refusal or an error is told in the result as ViewFile tells it (a memo line, or
// Error), with loaded.Read false. Never throws an rtl error.
TFileViewResult LoadFile(const std::string& path, TOESHeader& header, const TViewOptions& options,
                         TLoadedFile& loaded);

// The rendering step, for a file that LoadFile read with its samples (loaded.Read, else
// std::logic_error): the zoom, the grey table (into
// table), the preview bitmap and the summary lines into result, as ViewFile gives them; releases
// the samples. An error goes into result.Error.
void RenderFileView(const std::string& path, TLoadedFile& loaded, TGreyTable& table,
                    TFileViewResult& result);

// Both steps: LoadFile, then RenderFileView when the file was read. loaded keeps what was read
// (the pixels, when asked for) for the image window.
TFileViewResult ViewFile(const std::string& path, TOESHeader& header, TGreyTable& table,
                         const TViewOptions& options, TLoadedFile& loaded);

// Views the file at path (a byte string as the file system names it). Fills header (through the
// reader) and table, and touches nothing else, so that views with their own header and table can
// run at once on several threads. Never throws an rtl error: it reports it in Error.
// afterDetection, when given, runs between the kind detection and the reading: tests use it to
// change the file underneath. A file that the reader then refuses (it changed, or its pixel type
// is not shown) gets the line of RefusalLine for it.
TFileViewResult ViewFile(const std::string& path, TOESHeader& header, TGreyTable& table,
                         const std::function<void()>& afterDetection = nullptr,
                         TRecognition recognition = TRecognition::KindDetection);

// The view of the windows and of korimo-cli: fills the globals Header and GreyTable.
TFileViewResult ViewFile(const std::string& path,
                         const std::function<void()>& afterDetection = nullptr);

}  // namespace korimo::view
