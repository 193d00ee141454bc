#include "export/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <variant>

#include "export/export_errors.h"
#include "export/oes_input.h"
#include "korimolib/header_values.h"
#include "korimolib/raw_fields.h"
#include "rtl/cp1252.h"
#include "rtl/number_text.h"

namespace korimo::exporter {

namespace {

// One cell of a record: no value, a text, a whole number, a real number as its text (the same in
// CSV and JSON), or a float that is no number, whose text is a string in JSON.
struct TNoValue {};
struct TReal {
    std::string Text;
};
struct TNotFinite {
    const char* Text;
};
using TCell = std::variant<TNoValue, std::string, std::int64_t, TReal, TNotFinite>;

// A float32 field or a decoded value: a text that reads back as the same bits through a double
// (the FITS writer's rule); one text for each kind of value that is no number.
template <typename T>
TCell Real(T x) {
    if (std::isnan(x)) return TNotFinite{"nan"};
    if (std::isinf(x)) return TNotFinite{x < 0 ? "-inf" : "inf"};
    return TReal{rtl::RoundTripText(x)};
}

template <typename T, typename F>
TCell Optional(const TDecoded<T>& decoded, F cell) {
    return decoded.Value ? cell(*decoded.Value) : TCell{TNoValue{}};
}

const char* const kDecodedColumns[] = {
    "file",       "date_obs", "exposure_s",    "ra_deg",  "ra_hms",
    "dec_deg",    "dec_dms",  "temperature_c", "columns", "rows",
    "pixel_type", "remark1",  "remark2",       "remark3", "remark4",
};

std::vector<TCell> Cells(const std::string& path, const TOESHeader& header) {
    const THeaderValues values = DecodeHeader(header);
    std::vector<TCell> cells;
    cells.reserve(CatalogColumns().size());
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

    // The raw fields, each float followed by its bits; the Reserved bytes and the remark lines,
    // which hold any byte, in hex.
    for (const TRawField& field : kRawFields) {
        switch (field.Kind) {
            case TFieldKind::Int32:
                cells.emplace_back(std::int64_t{Int32Field(header, field)});
                break;
            case TFieldKind::Float32:
                cells.push_back(Real(Float32Field(header, field)));
                cells.emplace_back(rtl::BitsText(Float32Field(header, field)));
                break;
            case TFieldKind::Bytes:
                cells.emplace_back(rtl::HexText(FieldBytes(header, field), field.Size));
                break;
        }
    }
    return cells;
}

// A CSV field: quoted, with quotes doubled, when it holds a comma, a quote, CR or LF.
void AppendCsvText(std::string& line, const std::string& text) {
    // (One pass over the text: find_first_of would look up each character in the set.)
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; })) {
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
    void operator()(const TNotFinite& x) const { line += x.Text; }
};

// A JSON value: strings escaped by nlohmann-json, numbers with the same text as in the CSV, a
// float that is no number (which JSON has not) as the string of its CSV text, null for no value.
struct TJsonCell {
    std::string& text;
    void operator()(const TNoValue&) const { text += "null"; }
    void operator()(const std::string& value) const {
        // Printable ASCII without quote and backslash stands in JSON as it is; only other texts
        // (remarks, file names) go through nlohmann-json's escaping.
        if (std::all_of(value.begin(), value.end(),
                        [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; })) {
            text += '"';
            text += value;
            text += '"';
        } else {
            text += nlohmann::json(value).dump();
        }
    }
    void operator()(std::int64_t n) const { text += std::to_string(n); }
    void operator()(const TReal& x) const { text += x.Text; }
    void operator()(const TNotFinite& x) const {
        text += '"';
        text += x.Text;
        text += '"';
    }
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
        for (const TRawField& field : kRawFields) {
            names.emplace_back(field.Name);
            if (field.Kind == TFieldKind::Float32) names.push_back(names.back() + "_bits");
        }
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
    line.reserve(2048);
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
    text.reserve(4096);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) text += ',';
        text += '"';
        text += names[i];
        text += "\":";
        std::visit(TJsonCell{text}, cells[i]);
    }
    return text + "}";
}

}  // namespace korimo::exporter
