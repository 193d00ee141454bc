#include "export/oes_input.h"

#include "export/export_errors.h"
#include "korimolib/file_kind.h"
#include "korimolib/oes_reader.h"
#include "view/file_view.h"

namespace korimo::exporter {

void OpenOESFile(const std::string& path, rtl::TByteFile& file, TOESHeader& header) {
    header = TOESHeader{};
    if (!IsOESFile(path)) throw ERefusedFile(view::RefusalLine(path, header));
    if (!file.Open(path)) throw ERefusedFile(view::RefusalLine(path, header));
    file.ReadBlock(&header, sizeof header);
    // The file may have changed since it was recognised.
    if (!IsOESHeader(header) || BytesPerSample(header.Typ) == 0) {
        throw ERefusedFile(view::RefusalLine(path, header));
    }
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
