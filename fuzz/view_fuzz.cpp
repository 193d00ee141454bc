// The whole file view on arbitrary bytes: kind detection, reader, display range, grey table,
// preview bitmap and summary lines. The bytes are written to an in-memory file that the view
// opens by path, and the result is compared with what the file's header predicts: the one memo
// line for a file that is no OES file or has an unknown pixel type, the end-of-file error for a
// pixel area that is too short, the floating-point error for a float value that cannot be
// converted, or else a preview of the predicted size and the summary lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "korimodef/korimodef.h"
#include "korimolib/display_range.h"
#include "korimolib/file_kind.h"
#include "korimolib/grey_table.h"
#include "korimolib/oes_reader.h"
#include "view/file_view.h"

namespace {

using namespace korimo::fuzz;

// Previews larger than this are not built here: the image's other steps still run, but a
// 32767 x 1 image alone would need a bitmap of 384 MiB. The product has no such limit.
constexpr std::int64_t kMaxBitmapBytes = 32 << 20;

// The error with which reading the pixel area ends, if any: rows are read whole, one after the
// other, and the float values of a row converted in order.
TError PredictRead(const korimo::TOESHeader& h, const std::uint8_t* pixels,
                   std::int64_t pixelBytes) {
    const int bps = korimo::BytesPerSample(h.Typ);
    const auto rows = static_cast<std::int16_t>(h.dy);
    const auto columns = static_cast<std::int16_t>(h.dx);
    const bool floats = bps == 4;
    const korimo::testing::TReferenceFloatRule rule(h.Typ, h.Maximum, h.Minimum);
    if (floats && rule.RangeFails()) return TError::InvalidOp;
    if (rows <= 0 || columns <= 0) return TError::None;
    const std::int64_t rowBytes = std::int64_t{columns} * bps;
    for (std::int64_t r = 0; r < rows; ++r) {
        if ((r + 1) * rowBytes > pixelBytes) return TError::EndOfFile;
        if (!floats) continue;
        for (std::int64_t c = 0; c < columns; ++c) {
            const auto v = Load<float>(pixels + r * rowBytes + c * 4);
            if (!rule.Sample(v)) return TError::InvalidOp;
        }
    }
    return TError::None;
}

void CheckNotShown(const korimo::view::TFileViewResult& r, const std::string& line,
                   const char* what) {
    Check(!r.Error, std::string(what) + ": unexpected " + ErrorName(KindOf(r.Error)));
    Check(!r.PreviewShown && !r.HeaderButtonEnabled, std::string(what) + ": preview shown");
    Check(r.MemoCleared && r.MemoLines == std::vector<std::string>{line},
          std::string(what) + ": memo line");
}

// The steps of the view for an image whose preview is too large to build here.
void ViewWithoutBitmap(const std::string& path) {
    std::string kind;
    bool notRecognised = true;
    korimo::DetectFileKind(path, kind, notRecognised);
    Check(!notRecognised && kind == korimo::kOESKind, "large image: not recognised");
    korimo::rtl::TMemoryStream samples;
    std::int16_t rows = 0, columns = 0, minSample = 0, maxSample = 0, low = 0, high = 0;
    float yeMoDa = 0, hoMiSe = 0, integration = 0, temperature = 0;
    korimo::TRemarks remarks;
    bool failed = true;
    const TError e = ErrorOf([&] {
        korimo::ReadOESFile(path, samples, rows, columns, minSample, maxSample, yeMoDa, hoMiSe,
                            integration, temperature, remarks, korimo::Header, failed);
        korimo::FindDisplayRange(samples, rows, columns, low, high);
        korimo::BuildGreyTable(korimo::GreyTable, low, high, 0, 255);
    });
    Check(e == TError::None || e == TError::InvalidOp, std::string("large image: ") + ErrorName(e));
    if (e == TError::None) {
        Check(!failed, "large image: Failed");
        const std::int64_t count = rows > 0 && columns > 0 ? std::int64_t{rows} * columns : 0;
        Check(samples.Size() == 2 * count, "large image: sample count");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = InMemoryFile(data, size);
    const auto fileSize = static_cast<std::int64_t>(size);

    korimo::TOESHeader h{};
    if (!RecognisedAsOES(data, size, h)) {
        CheckNotShown(korimo::view::ViewFile(path), korimo::rtl::kNotOESLine, "no OES file");
        return 0;
    }
    const int bps = korimo::BytesPerSample(h.Typ);
    if (bps == 0) {
        CheckNotShown(korimo::view::ViewFile(path),
                      "Pixeltyp " + std::to_string(h.Typ) + " wird nicht unterst\xFCtzt",
                      "unknown pixel type");
        return 0;
    }

    const auto rows = static_cast<std::int16_t>(h.dy);
    const auto columns = static_cast<std::int16_t>(h.dx);
    const TError readError = PredictRead(h, data + 512, fileSize - 512);
    const float zoom = korimo::view::ChooseZoom(columns);
    const TCell last = ModelCell(columns, rows, columns, rows, zoom);
    const std::int64_t width = last.x1 - last.x1 % 4;
    const std::int64_t bitmapBytes = width * last.y1;
    if (readError == TError::None && last.error == TError::None && bitmapBytes > kMaxBitmapBytes) {
        ViewWithoutBitmap(path);
        return 0;
    }

    const korimo::view::TFileViewResult r = korimo::view::ViewFile(path);
    const TError e = KindOf(r.Error);
    Check(std::memcmp(&korimo::Header, data, 512) == 0, "Header is not the file's first 512 bytes");

    if (readError != TError::None || last.error != TError::None) {
        const TError expected = readError != TError::None ? readError : last.error;
        Check(e == expected,
              std::string("expected ") + ErrorName(expected) + ", got " + ErrorName(e));
        Check(!r.PreviewShown && !r.HeaderButtonEnabled, "preview shown after an error");
        Check(!r.MemoCleared && r.MemoLines.empty(), "memo touched by an error of the preview");
        return 0;
    }

    // A preview of the predicted size, then the summary lines.
    Check(r.PreviewShown && r.HeaderButtonEnabled, std::string("no preview: ") + ErrorName(e));
    const korimo::rtl::TMemoryStream& bmp = r.Bitmap;
    Check(bmp.Size() == 1078 + bitmapBytes, "bitmap size");
    Check(bmp.Data()[0] == 'B' && bmp.Data()[1] == 'M', "bitmap signature");
    Check(Load<std::uint32_t>(bmp.Data() + 2) == 1078 + bitmapBytes, "bitmap file size field");
    Check(Load<std::int32_t>(bmp.Data() + 18) == width, "bitmap width");
    Check(Load<std::int32_t>(bmp.Data() + 22) == last.y1, "bitmap height");
    if (rows < 1 || columns < 1) {
        for (std::int64_t i = 1078; i < bmp.Size(); ++i) {
            Check(bmp.Data()[i] == 0, "a pixel painted without samples");
        }
    }

    Check(r.MemoCleared, "memo not cleared after a preview");
    const std::vector<std::string>& lines = r.MemoLines;
    Check(lines.size() >= 2, "summary lines missing");
    Check(lines[0] == path.substr(path.rfind('/') + 1), "summary: file name");
    Check(lines[1] == "Bildgr\xF6sse: " + std::to_string(columns) + " x " + std::to_string(rows),
          "summary: image size");
    const TSplit dateTime = Worst(ClassifySplit(h.YeMoDa), ClassifySplit(h.HoMiSe));
    const TSplit exposure = ClassifySplit(h.Integration);
    if (lines.size() == 2) {
        Check(e == TError::InvalidOp && dateTime != TSplit::Ok, "summary stops at the date");
    } else {
        Check(dateTime != TSplit::Fails, "summary: a date that cannot be split was shown");
        if (lines.size() == 3) {
            Check(e == TError::InvalidOp && exposure != TSplit::Ok,
                  "summary stops at the integration time");
        } else {
            Check(exposure != TSplit::Fails, "summary: an integration time that cannot be split");
            Check(lines.size() == 5 && e == TError::None, "summary: five lines and no error");
            Check(lines[4].rfind("Temperatur: ", 0) == 0, "summary: temperature line");
        }
    }
    return 0;
}
