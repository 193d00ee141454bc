// The header dialog's 39 texts and the main window's summary lines on arbitrary 512-byte
// headers. The texts are formed with "." and with "," as the decimal separator; both runs must
// hand over the same labels, differ only in the separator of the general number texts, and stop
// at a label exactly when its value cannot be decoded.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "korimolib/oes_header.h"
#include "view/header_texts.h"
#include "view/summary_lines.h"

namespace {

using namespace korimo::fuzz;
using korimo::TOESHeader;

// The kind decides how a label is judged. Int and Remark texts are predicted exactly and always
// decode, Split and Angle depend on the size of the float, and General stops just at a signalling
// not-a-number.
enum class TLabelKind { Int, Split, Angle, General, Remark };

// The number of texts doubles as the stop position: with 6 texts and an error, labels 0 to 5 were
// handed over and label 6 raised it.
struct TFilling {
    std::vector<std::string> texts;
    TError error = TError::None;  // the error at label texts.size(), if any
};

TFilling Fill(const TOESHeader& h, char separator) {
    TFilling f;
    // The callback appends to f directly, so the texts handed over before an exception survive it.
    // A failed Check aborts the process and is not caught here.
    f.error = ErrorOf([&] {
        korimo::view::FillHeaderTexts(h, separator, [&](std::size_t index, const std::string& t) {
            Check(index == f.texts.size(), "labels handed over out of order");
            f.texts.push_back(t);
        });
    });
    Check(f.error == TError::None || f.error == TError::InvalidOp,
          std::string("header texts: ") + ErrorName(f.error));
    // Both sides must agree: a complete set goes with no error, an incomplete one with an error.
    Check((f.error == TError::None) == (f.texts.size() == korimo::view::kHeaderFieldCount),
          "header texts: stopped without an error, or an error after the last label");
    return f;
}

struct TLabel {
    TLabelKind kind;
    std::size_t offset;  // of the field in the header
};

// The position in this table is the index that FillHeaderTexts passes, so the order must follow
// its order. The first 33 labels cover bytes 0 to 131 in steps of four, bytes 132 to 239 have no
// label, and the four remarks take 64 bytes each up to byte 512.
constexpr std::array<TLabel, 39> kLabels = {{
    {TLabelKind::Int, 0},       {TLabelKind::Int, 4},       {TLabelKind::Int, 8},
    {TLabelKind::Int, 12},      {TLabelKind::Int, 16},      {TLabelKind::Int, 20},
    {TLabelKind::Split, 24},    {TLabelKind::Split, 28},    {TLabelKind::Split, 32},
    {TLabelKind::General, 36},  {TLabelKind::Int, 40},      {TLabelKind::Int, 44},
    {TLabelKind::Int, 48},      {TLabelKind::General, 52},  {TLabelKind::General, 56},
    {TLabelKind::Int, 60},      {TLabelKind::Int, 64},      {TLabelKind::Split, 68},
    {TLabelKind::Angle, 72},    {TLabelKind::Angle, 76},    {TLabelKind::Angle, 80},
    {TLabelKind::Int, 84},      {TLabelKind::General, 88},  {TLabelKind::General, 92},
    {TLabelKind::Int, 96},      {TLabelKind::Int, 100},     {TLabelKind::Int, 104},
    {TLabelKind::Int, 108},     {TLabelKind::Int, 112},     {TLabelKind::Int, 116},
    {TLabelKind::Split, 120},   {TLabelKind::Split, 124},   {TLabelKind::General, 128},
    {TLabelKind::General, 240}, {TLabelKind::General, 244}, {TLabelKind::Remark, 256},
    {TLabelKind::Remark, 320},  {TLabelKind::Remark, 384},  {TLabelKind::Remark, 448},
}};

// Exponent bits all set, a non-zero fraction and a clear quiet bit: 0x7F800001 qualifies, while
// 0x7FC00000 (quiet) and 0x7F800000 (infinity) do not.
bool IsSignallingNaN(std::uint32_t bits) {
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0 &&
           (bits & 0x00400000u) == 0;
}

TSplit Classify(const std::uint8_t* raw, const TLabel& label) {
    const std::uint8_t* at = raw + label.offset;
    switch (label.kind) {
        case TLabelKind::Int:
        case TLabelKind::Remark:
            return TSplit::Ok;
        case TLabelKind::General:
            // The value is loaded as an integer because handling a signalling not-a-number as a
            // float may set its quiet bit and hide the case.
            return IsSignallingNaN(Load<std::uint32_t>(at)) ? TSplit::Fails : TSplit::Ok;
        case TLabelKind::Split:
        case TLabelKind::Angle:
            break;
    }
    // From 2^30 up to 2^42 the answer is Either, and the callers then accept both a text and a
    // stop.
    return ClassifySplit(Load<float>(at));
}

void CheckLabelTexts(const std::uint8_t* raw, const TFilling& f, char separator) {
    const char other = separator == '.' ? ',' : '.';
    for (std::size_t i = 0; i < f.texts.size(); ++i) {
        const std::string& text = f.texts[i];
        const std::uint8_t* at = raw + kLabels[i].offset;
        switch (kLabels[i].kind) {
            case TLabelKind::Int:
                Check(text == std::to_string(Load<std::int32_t>(at)),
                      "integer label " + std::to_string(i));
                break;
            case TLabelKind::Remark: {
                // A remark that fills its field has no terminating zero, so the search is limited
                // to 64 bytes and the whole field is then expected.
                const void* nul = std::memchr(at, 0, 64);
                const std::size_t n =
                    nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - at) : 64;
                Check(text == std::string(reinterpret_cast<const char*>(at), n),
                      "remark label " + std::to_string(i));
                break;
            }
            case TLabelKind::General:
                Check(text.find(other) == std::string::npos,
                      "general number text with the other separator, label " + std::to_string(i));
                Check(!text.empty(), "empty general number text");
                break;
            case TLabelKind::Angle: {
                // A minus sign before a negative value; after a positive one only where the
                // degrees, held as 16 bits, turn negative.
                const float v = Load<float>(at);
                // Negative zero satisfies v >= 0, so it must come without a minus sign. Positive
                // values from 1e8 on are left unchecked.
                if (!(v >= 0.0f) || v < 1e8f) {
                    Check((text[0] == '-') == !(v >= 0.0f),
                          "angle sign, label " + std::to_string(i));
                }
                break;
            }
            case TLabelKind::Split:
                Check(!text.empty(), "empty time text");
                break;
        }
    }
}

// AddSummaryLines appends as it goes, so the line count tells how far it came: 2 is a stop at the
// date, 3 at the integration time, 5 a full summary.
void CheckSummary(const TOESHeader& h) {
    std::vector<std::string> lines;
    // The size is shown from the low 16 bits as a signed number: a dx of 65536 gives 0, and 0x8003
    // gives -32765.
    const auto dx = static_cast<std::int16_t>(h.dx);
    const auto dy = static_cast<std::int16_t>(h.dy);
    const TError e = ErrorOf([&] {
        korimo::view::AddSummaryLines("/daten/bild.oes", dx, dy, h.Integration, h.Temperature, h,
                                      lines);
    });
    Check(e == TError::None || e == TError::InvalidOp, std::string("summary: ") + ErrorName(e));
    Check(lines.size() >= 2 && lines[0] == "bild.oes", "summary: file name");
    Check(lines[1] == "Bildgr\xF6sse: " + std::to_string(dx) + " x " + std::to_string(dy),
          "summary: image size");
    // Date and time share one line, so the worse of the two decides whether it can appear.
    const TSplit dateTime = Worst(ClassifySplit(h.YeMoDa), ClassifySplit(h.HoMiSe));
    const TSplit exposure = ClassifySplit(h.Integration);
    switch (lines.size()) {
        case 2:
            Check(e == TError::InvalidOp && dateTime != TSplit::Ok, "summary: stops at the date");
            break;
        case 3:
            Check(dateTime != TSplit::Fails, "summary: undecodable date shown");
            Check(e == TError::InvalidOp && exposure != TSplit::Ok,
                  "summary: stops at the integration time");
            break;
        case 5:
            Check(dateTime != TSplit::Fails && exposure != TSplit::Fails && e == TError::None,
                  "summary: undecodable value shown");
            // The prefix has 12 characters, the number at least 6 and the unit 2. The unit's
            // literal is split because C is a hexadecimal digit and would otherwise be read as
            // part of the escape.
            Check(lines[4].rfind("Temperatur: ", 0) == 0 && lines[4].size() >= 12 + 6 + 2 &&
                      lines[4].compare(lines[4].size() - 2, 2,
                                       "\xB0"
                                       "C") == 0,
                  "summary: temperature line");
            break;
        default:
            // Four lines also end here, so a summary that breaks off between its last two lines
            // fails whatever the temperature.
            Fail("summary: " + std::to_string(lines.size()) + " lines");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A short input is padded with zeros and bytes past 512 are ignored. The raw copy stays beside
    // h because the label checks read fields by offset.
    std::array<std::uint8_t, sizeof(TOESHeader)> raw{};
    std::memcpy(raw.data(), data, std::min(size, raw.size()));
    TOESHeader h;
    std::memcpy(&h, raw.data(), raw.size());

    const TFilling point = Fill(h, '.');
    const TFilling comma = Fill(h, ',');
    // Equal counts are also what lets the last loop index both lists with one counter.
    Check(point.texts.size() == comma.texts.size() && point.error == comma.error,
          "the separator changes where the texts stop");

    // Labels before the stop decode; the label at the stop does not surely decode.
    for (std::size_t i = 0; i < point.texts.size(); ++i) {
        Check(Classify(raw.data(), kLabels[i]) != TSplit::Fails,
              "label " + std::to_string(i) + " shown although its value cannot be decoded");
    }
    // After a complete run there is no stopped label, and the index would lie past the table's
    // end.
    if (point.texts.size() < kLabels.size()) {
        Check(Classify(raw.data(), kLabels[point.texts.size()]) != TSplit::Ok,
              "stopped at label " + std::to_string(point.texts.size()) + ", which decodes");
    }
    CheckLabelTexts(raw.data(), point, '.');
    CheckLabelTexts(raw.data(), comma, ',');
    for (std::size_t i = 0; i < point.texts.size(); ++i) {
        std::string converted = point.texts[i];
        // Other kinds must match unchanged; a remark may hold a point of its own, which must not
        // become a comma.
        if (kLabels[i].kind == TLabelKind::General) {
            for (char& c : converted) {
                if (c == '.') c = ',';
            }
        }
        Check(converted == comma.texts[i], "label " + std::to_string(i) +
                                               " differs by more than "
                                               "the decimal separator");
    }

    CheckSummary(h);
    return 0;
}
