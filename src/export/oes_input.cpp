#include "export/oes_input.h"

#include <algorithm>

#include "export/export_errors.h"
#include "korimolib/file_kind.h"
#include "korimolib/oes_reader.h"
#include "rtl/errors.h"
#include "view/file_view.h"

namespace korimo::exporter {

void OpenOESFile(const std::string& path, rtl::TByteFile& file, TOESHeader& header) {
    header = TOESHeader{};
    std::string kind;
    bool notRecognised = true;
    DetectFileKind(path, kind, notRecognised);
    if (notRecognised || kind != kOESKind) throw ERefusedFile(view::RefusalLine(path, header));
    if (!file.Open(path)) throw ERefusedFile(view::RefusalLine(path, header));
    file.ReadBlock(&header, sizeof header);
    // The file may have changed since it was recognised.
    if (!IsOESHeader(header) || BytesPerSample(header.Typ) == 0) {
        throw ERefusedFile(view::RefusalLine(path, header));
    }
}

TImageSize ImageSizeOf(const TOESHeader& header) {
    TImageSize size;
    const auto columns = static_cast<std::int16_t>(header.dx);
    const auto rows = static_cast<std::int16_t>(header.dy);
    if (columns > 0 && rows > 0) {
        size.Columns = columns;
        size.Rows = rows;
    }
    size.BytesPerSample = static_cast<std::size_t>(BytesPerSample(header.Typ));
    return size;
}

TPixelArea ReadPixelArea(rtl::TByteFile& file, const TOESHeader& header) {
    const TImageSize size = ImageSizeOf(header);
    TPixelArea area;
    area.Size = size.Bytes();
    if (file.Size() < static_cast<std::int64_t>(kOESHeaderSize + area.Size)) rtl::RaiseEndOfFile();
    area.Bytes =
        std::make_unique_for_overwrite<std::uint8_t[]>(std::max<std::size_t>(area.Size, 1));
    file.ReadBlock(area.Bytes.get(), area.Size);
    return area;
}

}  // namespace korimo::exporter
