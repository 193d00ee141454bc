/*
 * Admits files to the exporters: CheckOESFile gives the verdict, Refuse turns a bad one into an
 * exception, and OpenOESFile hands on the header of a good one. PixelAreaSizeOf then derives the
 * picture's size from that header.
 */
#include "export/oes_input.h"

#include <stdexcept>

#include "export/export_errors.h"
#include "korimolib/oes_reader.h"

namespace korimo::exporter {

void Refuse(const TOESCheck& check) {
    switch (check.Verdict) {
        case TOESVerdict::NoOESFile:
            throw ENoOESFile(RefusalLine(check));
        case TOESVerdict::UnsupportedTyp:
            throw ERefusedFile(RefusalLine(check), rtl::TErrorKind::UnsupportedTyp);
        case TOESVerdict::CannotOpen:
            // The system's reason goes with its errno; the reason's text only without one.
            throw ERefusedFile(RefusalLine(check), rtl::TErrorKind::CannotOpen, check.OpenError,
                               check.OpenError == 0 ? check.OpenReason : std::string());
        case TOESVerdict::OESFile:
            break;
    }
    // Reached only when a caller passes a check that took the file, which is an error in the
    // program.
    throw std::logic_error("Refuse: an OES file");
}

void RefuseAfterFailedRead(const std::string& path) {
    const TOESCheck check = CheckOESFile(path);
    if (!check.IsOESFile()) Refuse(check);
    // The file passes the test again: it changed in between.
    throw ENoOESFile(rtl::kNotOESLine);
}

void OpenOESFile(const std::string& path, rtl::TByteFile& file, TOESHeader& header) {
    const TOESCheck check = CheckOESFile(path, file);
    if (!check.IsOESFile()) Refuse(check);
    // Set only on success; after a refusal the caller's record is unchanged.
    header = check.Header;
}

TPixelAreaSize PixelAreaSizeOf(const TOESHeader& header) {
    TPixelAreaSize size;
    // The cast keeps the low 16 bits as a signed number: 66560 gives 1024, and 40000 gives -25536,
    // which counts as no picture. One bad side leaves both at 0, so Bytes() is 0 as well.
    const auto columns = static_cast<std::int16_t>(header.dx);
    const auto rows = static_cast<std::int16_t>(header.dy);
    if (columns > 0 && rows > 0) {
        size.Columns = columns;
        size.Rows = rows;
    }
    size.BytesPerSample = static_cast<std::size_t>(BytesPerSample(header.Typ));
    return size;
}

}  // namespace korimo::exporter
