// The preview of an OES file as a PNG: the bitmap that the main window shows, pixel for pixel, or
// the image in its true proportions scaled down by area averaging to fit a square. Used by
// `korimo-cli png`, the thumbnailer and the viewer's export menu, which take every file that
// passes the OES test (CheckOESFile). Touches no global state, so that several files can be
// written at once on several threads.
#pragma once

#include <string>

#include "export/area_scale.h"
#include "export/export_errors.h"
#include "rtl/atomic_file.h"

namespace korimo::exporter {

// A preview without a single line of pixels: the image is so narrow that its bitmap is 0 pixels
// wide (less than four screen columns, as for an image of 1 x 1 or 2 x 2 pixels).
class EEmptyPreview : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

// Writes the picture of the OES file at inputPath to outputPath as a PNG, through a temporary file
// beside outputPath that gets the final name when complete (TAtomicFile). Both paths are byte
// strings as the file system names them. The file is taken when it passes the OES test.
//   maxSize 0: the preview bitmap that the file view makes of it, S x H pixels, as an 8-bit
//     palette PNG holding the bitmap's 256 colours, so that every pixel has exactly the bitmap's
//     colour.
//   maxSize N > 0: the image's grey image, one pixel per image pixel (square pixels: the image's
//     true proportions), each the GreyPalette colour of its grey index from the grey table of the
//     file's display range; scaled to FitWithin(dx, dy, N) by the area average
//     (export/area_scale.h), never scaled up, as an 8-bit RGB PNG. A float value that the reader
//     cannot convert (not a number, an infinity, beyond the 32-bit range) is left out of the
//     display range and drawn with grey index 0 (ReadOESFileTolerant).
// overwrite: whether an existing outputPath is replaced; without it the file is kept and
// EOutputError kMsgOutputExists raised.
// Raises ERefusedFile with RefusalLine for a file that the OES test refuses ("Die Datei kann nicht
// geöffnet werden", "Dies ist keine OES-Datei", "Pixeltyp 7 wird nicht unterstützt"), the
// reader's or the view's own rtl::ERtlError when it fails before the picture is made ("Lesen nach
// Dateiende (EOF)", ...; an error in the summary lines, after the preview, does not stop it),
// EEmptyPreview for a preview 0 pixels wide (maxSize 0) or an image without pixels (maxSize > 0)
// and EOutputError when the PNG cannot be written. After an error neither outputPath (unless it
// existed) nor a temporary file is left. maxSize below 0 raises std::invalid_argument.
// durability: Remakeable for a thumbnail, which its cache's owner can make again (no syncs).
// folders: where the output's folder is noted to be synced later (TAtomicFile::Commit); without
// it the folder is synced at once.
void WritePreviewPng(const std::string& inputPath, const std::string& outputPath, int maxSize,
                     bool overwrite, rtl::TFolderSyncs* folders = nullptr,
                     rtl::TDurability durability = rtl::TDurability::Durable);

}  // namespace korimo::exporter
