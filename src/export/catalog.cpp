#include "export/catalog.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <variant>

#include "export/export_errors.h"
#include "export/header_values.h"
#include "export/number_texts.h"
#include "export/oes_input.h"
#include "export/raw_fields.h"
#include "rtl/cp1252.h"

namespace korimo::exporter {

namespace {

// One cell of a record: no value, a text, a whole number, or a real number as its shortest text
// (which a not-finite value does not have in JSON).
struct TNoValue {};
struct TReal {
    std::string Text;
    double Value;
};
using TCell = std::variant<TNoValue, std::string, std::int64_t, TReal>;

TCell Real(float x) {
    return TReal{ShortestText(x), static_cast<double>(x)};
}

TCell Real(double x) {
    return TReal{ShortestText(x), x};
}

template <typename T, typename F>
TCell Optional(const TDecoded<T>& decoded, F cell) {
    return decoded.Value ? cell(*decoded.Value) : TCell{TNoValue{}};
}

const char* const kDecodedColumns[] = {
    "file",    "date_obs", "exposure_s",    "ra_deg",  "ra_hms",
    "dec_deg", "dec_dms",  "temperature_c", "columns", "rows",
    "typ",     "remark1",  "remark2",       "remark3", "remark4",
};

std::vector<TCell> Cells(const std::string& path, const TOESHeader& header) {
    const THeaderValues values = DecodeHeader(header);
    std::vector<TCell> cells;
    cells.reserve(std::size(kDecodedColumns) + kRawFields.size());
    cells.emplace_back(rtl::FileNameToUtf8(path));
    cells.push_back(Optional(values.Start, [](const auto& v) { return TCell{v.IsoText()}; }));
    cells.push_back(Optional(values.Exposure, [](float v) { return Real(v); }));
    cells.push_back(
        Optional(values.RightAscension, [](const TAngle& v) { return Real(v.Degrees); }));
    cells.push_back(
        Optional(values.RightAscension, [](const TAngle& v) { return TCell{v.Sexagesimal}; }));
    cells.push_back(Optional(values.Declination, [](const TAngle& v) { return Real(v.Degrees); }));
    cells.push_back(
        Optional(values.Declination, [](const TAngle& v) { return TCell{v.Sexagesimal}; }));
    cells.push_back(Optional(values.Temperature, [](float v) { return Real(v); }));
    cells.emplace_back(std::int64_t{static_cast<std::int16_t>(header.dx)});
    cells.emplace_back(std::int64_t{static_cast<std::int16_t>(header.dy)});
    cells.emplace_back(std::int64_t{header.Typ});
    for (int i = 0; i < 4; ++i) cells.emplace_back(rtl::Cp1252ToUtf8(RemarkText(header, i)));

    // The raw fields; the Reserved bytes and the remark lines, which hold any byte, in hex.
    for (const TRawField& field : kRawFields) {
        switch (field.Kind) {
            case TFieldKind::Int32:
                cells.emplace_back(std::int64_t{Int32Field(header, field)});
                break;
            case TFieldKind::Float32:
                cells.push_back(Real(Float32Field(header, field)));
                break;
            case TFieldKind::Bytes:
                cells.emplace_back(HexText(FieldBytes(header, field), field.Size));
                break;
        }
    }
    return cells;
}

// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote, CR or LF.
void AppendCsvText(std::string& line, const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    for (const char c : text) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

struct TCsvCell {
    std::string& line;
    void operator()(const TNoValue&) const {}
    void operator()(const std::string& text) const { AppendCsvText(line, text); }
    void operator()(std::int64_t n) const { line += std::to_string(n); }
    void operator()(const TReal& x) const { line += x.Text; }
};

// A JSON value: strings escaped by nlohmann-json, numbers as their shortest text (the same text as
// the CSV's), null for no value and for a number that is not finite.
struct TJsonCell {
    std::string& text;
    void operator()(const TNoValue&) const { text += "null"; }
    void operator()(const std::string& value) const { text += nlohmann::json(value).dump(); }
    void operator()(std::int64_t n) const { text += std::to_string(n); }
    void operator()(const TReal& x) const { text += std::isfinite(x.Value) ? x.Text : "null"; }
};

}  // namespace

TOESHeader ReadCatalogHeader(const std::string& path) {
    const TOESCheck check = CheckOESFile(path);
    if (!check.HasOESHeader()) Refuse(check);
    return check.Header;
}

const std::vector<std::string>& CatalogColumns() {
    static const std::vector<std::string> columns = [] {
        std::vector<std::string> names(std::begin(kDecodedColumns), std::end(kDecodedColumns));
        for (const TRawField& field : kRawFields) names.emplace_back(field.Name);
        return names;
    }();
    return columns;
}

std::string CsvHeaderLine() {
    std::string line;
    for (const auto& name : CatalogColumns()) {
        if (!line.empty()) line += ',';
        line += name;
    }
    return line + "\r\n";
}

std::string CsvRecord(const std::string& path, const TOESHeader& header) {
    std::string line;
    line.reserve(1024);
    bool first = true;
    for (const TCell& cell : Cells(path, header)) {
        if (!first) line += ',';
        first = false;
        std::visit(TCsvCell{line}, cell);
    }
    return line + "\r\n";
}

std::string JsonRecord(const std::string& path, const TOESHeader& header) {
    const auto& names = CatalogColumns();
    const std::vector<TCell> cells = Cells(path, header);
    std::string text = "{";
    text.reserve(2048);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += ',';
        text += '"' + names[i] + "\":";
        std::visit(TJsonCell{text}, cells[i]);
    }
    return text + "}";
}

}  // namespace korimo::exporter
