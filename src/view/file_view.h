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
