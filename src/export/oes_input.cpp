#include "export/oes_input.h"

#include "export/export_errors.h"
#include "korimolib/oes_reader.h"

namespace korimo::exporter {

void Refuse(const TOESCheck& check) {
    if (check.Verdict == TOESVerdict::NoOESFile) throw ENoOESFile(RefusalLine(check));
    throw ERefusedFile(RefusalLine(check));
}

void OpenOESFile(const std::string& path, rtl::TByteFile& file, TOESHeader& header) {
    const TOESCheck check = CheckOESFile(path, file);
    if (!check.IsOESFile()) Refuse(check);
    header = check.Header;
}

TPixelAreaSize PixelAreaSizeOf(const TOESHeader& header) {
    TPixelAreaSize size;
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
