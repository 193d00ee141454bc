// An OES file as the exporters take it: recognised as the viewer recognises it and its header read
// into the caller's record, with no global state touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "korimolib/oes_header.h"
#include "rtl/byte_file.h"

namespace korimo::exporter {

// Opens path and reads its header into header when the viewer would show it as an OES file of a
// supported pixel type. Otherwise raises ERefusedFile with the main window's line for it ("Dies
// ist keine OES-Datei", "Pixeltyp N wird nicht unterstützt", "Die Datei kann nicht geöffnet
// werden"). A header that ends early raises EInOutError.
void OpenOESFile(const std::string& path, rtl::TByteFile& file, TOESHeader& header);

// The pixel area's size as the viewer takes it: the low 16 bits of dx and dy, none when not
// positive.
struct TPixelAreaSize {
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    std::size_t BytesPerSample = 0;
    std::size_t RowBytes() const { return static_cast<std::size_t>(Columns) * BytesPerSample; }
    std::size_t Bytes() const { return RowBytes() * static_cast<std::size_t>(Rows); }
};
TPixelAreaSize PixelAreaSizeOf(const TOESHeader& header);

}  // namespace korimo::exporter
