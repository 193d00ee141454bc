// The preview of an OES file as a PNG: the bitmap that the main window shows, pixel for pixel, or
// scaled down by area averaging to fit a square. Used by `korimo-cli png` and the thumbnailer.
// Touches no global state, so that several files can be written at once on several threads.
#pragma once

#include <string>

#include "export/area_scale.h"
#include "export/atomic_file.h"
#include "export/export_errors.h"
#include "rtl/memory_stream.h"

namespace korimo::exporter {

// A preview without a single line of pixels: the image is so narrow that its bitmap is 0 pixels
// wide (less than four screen columns, as for an image of 1 x 1 or 2 x 2 pixels).
class EEmptyPreview : public rtl::ERtlError {
public:
    using ERtlError::ERtlError;
};

inline constexpr const char* kMsgEmptyPreview = "Die Vorschau ist leer (0 Pixel breit)";

// The preview bitmap in bitmap (the BMP file image that the file view makes: 8 bits a pixel, 256
// colours, lines stored bottom-up) as an image of its S x H pixels, top line first, with the
// palette's colours. The image points into bitmap, which must outlive it. Raises
// rtl::EStreamReadError when the stream is shorter than its header says.
TIndexedImage PreviewImageOf(const rtl::TMemoryStream& bitmap);

// Views the file at inputPath as the main window does and writes its preview to outputPath as a
// PNG, through a temporary file beside outputPath that gets the final name when complete
// (TAtomicFile). Both paths are byte strings as the file system names them.
//   maxSize 0: the preview bitmap itself, S x H pixels, as an 8-bit palette PNG holding the
//     bitmap's 256 colours, so that every pixel has exactly the bitmap's colour.
//   maxSize N > 0: the area average of the bitmap (export/area_scale.h) at
//     FitWithin(S, H, N), the aspect ratio kept and never scaled up, as an 8-bit RGB PNG.
// overwrite: whether an existing outputPath is replaced; without it the file is kept and
// EOutputError kMsgOutputExists raised.
// Raises ERefusedFile with the main window's line for a file that the view does not show ("Dies
// ist keine OES-Datei", "Pixeltyp 7 wird nicht unterstützt", ...), the view's own rtl::ERtlError
// when it fails before the preview is made ("Lesen nach Dateiende (EOF)", ...; an error in the
// summary lines, after the preview, does not stop it), EEmptyPreview for a preview 0 pixels wide
// and EOutputError when the PNG cannot be written. After an error neither outputPath (unless it
// existed) nor a temporary file is left. maxSize below 0 raises std::invalid_argument.
// folders: where the output's folder is noted to be synced later (TAtomicFile::Commit); without
// it the folder is synced at once.
void WritePreviewPng(const std::string& inputPath, const std::string& outputPath, int maxSize,
                     bool overwrite, TFolderSyncs* folders = nullptr);

}  // namespace korimo::exporter
