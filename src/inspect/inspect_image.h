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
    // False when the reader cannot convert the image (a float value or value range that is
    // infinite or not a number): the main window shows no preview of it, so there is none to
    // match.
    bool previewKnown = false;
    TPreviewRange preview;

    // The first cuts: the preview's range in raw values ("Vorschau"), or the z-scale of the
    // whole image when there is no preview (0 and 0 when nothing is finite). Always finite.
    TCuts FirstCuts() const;
};

// Opens the file at Path. False, quietly, when it cannot be opened, holds no OES header or an
// unsupported pixel type (the caller names the reason with view::RefusalLine); EInOutError
// "Lesen nach Dateiende (EOF)" when it is shorter than its header promises. Image is changed
// only on success.
bool OpenInspectImage(const std::string& Path, TInspectImage& Image);

}  // namespace korimo::inspect
