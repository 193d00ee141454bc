// An image opened for the image window: its raw values, the pyramid for drawing it reduced and
// the main window's display range for the first cuts ("Vorschau"). Until the file view and the
// image window share one reading, the display range comes from the reader and FindDisplayRange
// themselves, read on a second thread while this one reads the raw values and builds the
// pyramid.
#pragma once

#include <string>

#include "inspect/cuts.h"
#include "inspect/pyramid.h"
#include "inspect/raw_image.h"

namespace korimo::inspect {

struct TInspectImage {
    TRawImage raw;
    TPyramid pyramid;
    TPreviewRange preview;
    // The "Vorschau" cuts: the preview's range in raw values.
    TCuts PreviewCuts() const { return inspect::PreviewCuts(raw.Header(), preview); }
};

// Opens the file at Path. False, quietly, when it cannot be opened, holds no OES header or an
// unsupported pixel type (the caller names the reason with view::RefusalLine); the reader's
// errors (EInOutError at a short file, EInvalidOp at a float value the reader cannot convert)
// pass. Image is changed only on success.
bool OpenInspectImage(const std::string& Path, TInspectImage& Image);

}  // namespace korimo::inspect
