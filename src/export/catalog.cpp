#include "export/catalog.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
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
    if (const char* text = rtl::NotFiniteText(static_cast<double>(x))) return TNotFinite{text};
    return TReal{rtl::RoundTripText(x)};
}

// What the cells of one record are made from.
struct TRecord {
    const std::string& Path;
    const TOESHeader& Header;
    THeaderValues Values;
};

// The cell of a decoded value, empty when it is not given.
template <typename T, typename F>
TCell Optional(const TDecoded<T>& decoded, F cell) {
    return decoded.Value ? cell(*decoded.Value) : TCell{TNoValue{}};
}

template <int Line>
TCell Remark(const TRecord& r) {
    return rtl::Cp1252ToUtf8(RemarkText(r.Header, Line));
}

// A column: its name, its type and its cell.
struct TColumn {
    std::string Name;
    TCatalogType Type;
    std::function<TCell(const TRecord&)> Cell;
};

constexpr TCatalogType kText = TCatalogType::Text;
constexpr TCatalogType kInteger = TCatalogType::Integer;
constexpr TCatalogType kReal = TCatalogType::Real;
constexpr TCatalogType kTime = TCatalogType::Time;

// The file and the decoded values a person searches by, as docs/export.md lists them.
const struct {
    const char* Name;
    TCatalogType Type;
    TCell (*Cell)(const TRecord&);
} kDecodedColumns[] = {
    {"file", kText, [](const TRecord& r) { return TCell{rtl::FileNameToUtf8(r.Path)}; }},
    {"date_obs", kTime,
     [](const TRecord& r) {
         return Optional(r.Values.Start,
                         [](const TObservationStart& v) { return TCell{v.IsoText()}; });
     }},
    {"exposure_s", kReal,
     [](const TRecord& r) { return Optional(r.Values.Exposure, Real<float>); }},
    {"ra_deg", kReal,
     [](const TRecord& r) {
         return Optional(r.Values.RightAscension, [](const TAngle& v) { return Real(v.Degrees); });
     }},
    {"ra_hms", kText,
     [](const TRecord& r) {
         return Optional(r.Values.RightAscension,
                         [](const TAngle& v) { return TCell{v.Sexagesimal}; });
     }},
    {"dec_deg", kReal,
     [](const TRecord& r) {
         return Optional(r.Values.Declination, [](const TAngle& v) { return Real(v.Degrees); });
     }},
    {"dec_dms", kText,
     [](const TRecord& r) {
         return Optional(r.Values.Declination,
                         [](const TAngle& v) { return TCell{v.Sexagesimal}; });
     }},
    {"site_latitude_deg", kReal,
     [](const TRecord& r) { return Optional(r.Values.Latitude, Real<double>); }},
    {"site_longitude_deg", kReal,
     [](const TRecord& r) {
         return Optional(r.Values.Longitude,
                         [](const TSiteLongitude& v) { return Real(v.EastDegrees); });
     }},
    {"temperature_c", kReal,
     [](const TRecord& r) { return Optional(r.Values.Temperature, Real<float>); }},
    {"columns", kInteger,
     [](const TRecord& r) { return TCell{std::int64_t{static_cast<std::int16_t>(r.Header.dx)}}; }},
    {"rows", kInteger,
     [](const TRecord& r) { return TCell{std::int64_t{static_cast<std::int16_t>(r.Header.dy)}}; }},
    {"pixel_type", kInteger, [](const TRecord& r) { return TCell{std::int64_t{r.Header.Typ}}; }},
    {"remark1", kText, Remark<0>},
    {"remark2", kText, Remark<1>},
    {"remark3", kText, Remark<2>},
    {"remark4", kText, Remark<3>},
};

// Every column in order: the decoded ones, then every raw field, each float followed by its bits;
// the Reserved bytes and the remark lines, which hold any byte, in hex.
const std::vector<TColumn>& Columns() {
    static const std::vector<TColumn> columns = [] {
        std::vector<TColumn> all;
        for (const auto& column : kDecodedColumns) {
            all.push_back({column.Name, column.Type, column.Cell});
        }
        for (const TRawField& field : kRawFields) {
            const TRawField* f = &field;
            switch (field.Kind) {
                case TFieldKind::Int32:
                    all.push_back({field.Name, kInteger, [f](const TRecord& r) {
                                       return TCell{std::int64_t{Int32Field(r.Header, *f)}};
                                   }});
                    break;
                case TFieldKind::Float32:
                    all.push_back({field.Name, kReal, [f](const TRecord& r) {
                                       return Real(Float32Field(r.Header, *f));
                                   }});
                    all.push_back({std::string(field.Name) + "_bits", kText, [f](const TRecord& r) {
                                       return TCell{rtl::BitsText(Float32Field(r.Header, *f))};
                                   }});
                    break;
                case TFieldKind::Bytes:
                    all.push_back({field.Name, kText, [f](const TRecord& r) {
                                       return TCell{
                                           rtl::HexText(FieldBytes(r.Header, *f), f->Size)};
                                   }});
                    break;
            }
        }
        return all;
    }();
    return columns;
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

std::optional<TOESHeader> CatalogHeaderOf(const TInputFile& input) {
    if (input.ListingError != 0) throw std::logic_error("CatalogHeaderOf: a folder, no file");
    try {
        return ReadCatalogHeader(input.Path);
    } catch (const ENoOESFile&) {
        if (!input.Named) return std::nullopt;
        throw;
    }
}

const std::vector<TCatalogType>& CatalogColumnTypes() {
    static const std::vector<TCatalogType> types = [] {
        std::vector<TCatalogType> all;
        for (const TColumn& column : Columns()) all.push_back(column.Type);
        return all;
    }();
    return types;
}

const std::vector<std::string>& CatalogColumns() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const TColumn& column : Columns()) all.push_back(column.Name);
        return all;
    }();
    return names;
}

std::string CsvHeaderLine() {
    std::string line;
    for (const TColumn& column : Columns()) {
        if (!line.empty()) line += ',';
        line += column.Name;
    }
    return line + "\r\n";
}

std::string CsvRecord(const std::string& path, const TOESHeader& header) {
    const TRecord record{path, header, DecodeHeader(header)};
    std::string line;
    line.reserve(2048);
    bool first = true;
    for (const TColumn& column : Columns()) {
        if (!first) line += ',';
        first = false;
        std::visit(TCsvCell{line}, column.Cell(record));
    }
    return line + "\r\n";
}

std::string JsonRecord(const std::string& path, const TOESHeader& header) {
    const TRecord record{path, header, DecodeHeader(header)};
    std::string text = "{";
    text.reserve(4096);
    bool first = true;
    for (const TColumn& column : Columns()) {
        if (!first) text += ',';
        first = false;
        text += '"';
        text += column.Name;
        text += "\":";
        std::visit(TJsonCell{text}, column.Cell(record));
    }
    return text + "}";
}

}  // namespace korimo::exporter
