// An OES file as the exporters take it: one that passes the OES test (CheckOESFile: the two magic
// numbers, whatever its size), its header read into the caller's record, with no global state
// touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "korimolib/oes_check.h"
#include "korimolib/oes_header.h"
#include "rtl/byte_file.h"

namespace korimo::exporter {

// Raises the refusal of a file that check does not take: ENoOESFile for a file that was read and
// holds no OES header, ERefusedFile for any other reason, each with RefusalLine(check) and the
// kind (and for a file that cannot be opened the errno and the reason) of the verdict.
[[noreturn]] void Refuse(const TOESCheck& check);

// Raises the refusal of a file that the reader refused after it had passed a test: as Refuse for
// a new test of path, or ENoOESFile "Dies ist keine OES-Datei" should it pass that one (the line
// of RefusalLineAfterFailedRead).
[[noreturn]] void RefuseAfterFailedRead(const std::string& path);

// Opens path into file and reads its header into header when it is an OES file of a pixel type
// that is shown; file then stands behind the header. Otherwise raises as Refuse does ("Dies ist
// keine OES-Datei", "Pixeltyp N wird nicht unterstützt", "Die Datei kann nicht geöffnet
// werden").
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
