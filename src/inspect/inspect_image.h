// An image opened for the image window: its raw values, the pyramid for drawing it reduced and
// the main window's display range for the first cuts ("Vorschau"). The file is read once, by the
// file view's loading step with the pixels kept: the main window hands over what it has read, and
// the window reads a file alone the same way.
#pragma once

#include <string>

#include "inspect/cuts.h"
#include "inspect/pyramid.h"
#include "inspect/raw_image.h"
#include "view/file_view.h"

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

// Makes the image of a file that view::LoadFile read with its pixels kept (Loaded.Read): takes
// over its header, pixels and display range (Loaded's pixels are moved out) and builds the
// pyramid. std::logic_error when Loaded does not hold a whole image's pixels.
void MakeInspectImage(view::TLoadedFile& Loaded, TInspectImage& Image);

// Opens the file at Path with one reading: view::LoadFile by the OES test, the pixels kept and the
// samples only counted for the display range, then MakeInspectImage. False, quietly, when it cannot
// be opened, holds no OES header or an unsupported pixel type, with the line that says why in
// *Refusal when given; the reader's EInOutError "Lesen nach Dateiende (EOF)" when it is shorter
// than its header promises. A float image that the reader cannot convert is read again for its raw
// values alone (no preview). Image is changed only on success.
bool OpenInspectImage(const std::string& Path, TInspectImage& Image,
                      std::string* Refusal = nullptr);

}  // namespace korimo::inspect
