// The catalogue's records: CSV quoting, number texts, JSON that parses, what a record holds.
#include "export/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "export/export_errors.h"
#include "oes_fixture.h"

namespace {

using korimo::TOESHeader;
using korimo::exporter::CatalogColumns;
using korimo::exporter::CsvRecord;
using korimo::exporter::JsonRecord;
using korimo::testing::MakeHeader;

// The example header (9 February 2000, 21:05:07, 90.5 s, -25.3 degrees) with a pointing.
TOESHeader Dated() {
    TOESHeader header = korimo::testing::MakeExampleHeader(384, 256, 32);
    header.Rektas = 20072;
    header.Deklin = 79215;
    return header;
}

// The fields of one CSV record by RFC 4180: quoted fields may hold commas, CR, LF and doubled
// quotes. The record must end in CR LF.
std::vector<std::string> ParseCsvRecord(const std::string& line) {
    EXPECT_TRUE(line.ends_with("\r\n"));
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i + 2 < line.size() || (quoted && i < line.size()); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The index of the column; column 0 (with a failure) for a name that is none.
std::size_t Column(const std::string& name) {
    const auto& columns = CatalogColumns();
    const auto at = std::find(columns.begin(), columns.end(), name);
    if (at == columns.end()) {
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    return static_cast<std::size_t>(at - columns.begin());
}

TEST(Catalog, CsvQuotesRemarksWithCommaQuoteAndLineBreaks) {
    TOESHeader header = Dated();
    korimo::testing::SetRemark(header, 0, "Nebel, \"hell\"\r\nzweite Zeile");
    korimo::testing::SetRemark(header, 1,
                               "Gr\xFC\xDF"
                               "e");
    const std::string line = CsvRecord("a,b/m42.oes", header);
    EXPECT_NE(line.find(",\"Nebel, \"\"hell\"\"\r\nzweite Zeile\","), std::string::npos) << line;
    const std::vector<std::string> fields = ParseCsvRecord(line);
    ASSERT_EQ(fields.size(), CatalogColumns().size());
    EXPECT_EQ(fields[Column("file")], "a,b/m42.oes");
    EXPECT_EQ(fields[Column("remark1")], "Nebel, \"hell\"\r\nzweite Zeile");
    EXPECT_EQ(fields[Column("remark2")],
              "Gr\xC3\xBC\xC3\x9F"
              "e");  // UTF-8
    EXPECT_EQ(fields[Column("remark3")], "");
}

TEST(Catalog, DecodedAndRawValuesWithADecimalPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // where installed: a decimal comma
    const std::vector<std::string> fields = ParseCsvRecord(CsvRecord("m42.oes", Dated()));
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(fields[Column("date_obs")], "2000-02-09T21:05:07.000");
    EXPECT_EQ(fields[Column("exposure_s")], "90.5");
    EXPECT_EQ(fields[Column("ra_deg")], "83.63333333333334");
    EXPECT_EQ(fields[Column("ra_hms")], "05 34 32.000");
    EXPECT_EQ(fields[Column("dec_dms")], "+22 00 15.00");
    EXPECT_EQ(fields[Column("temperature_c")], "-25.3");
    EXPECT_EQ(fields[Column("columns")], "384");
    EXPECT_EQ(fields[Column("rows")], "256");
    EXPECT_EQ(fields[Column("pixel_type")], "32");
    EXPECT_EQ(fields[Column("Temperature")], "-25.3");
    EXPECT_EQ(fields[Column("Magic2")], "19870818");
    EXPECT_EQ(fields[Column("Reserved")], std::string(216, '0'));
    EXPECT_EQ(fields[Column("Bem1")], std::string(128, '0'));
}

TEST(Catalog, ColumnsBeginWithTheDecodedValuesThenEveryRawField) {
    const auto& columns = CatalogColumns();
    // 17 decoded columns, 42 raw fields, the 17 float fields each followed by its bits.
    ASSERT_EQ(columns.size(), 17u + 42u + 17u);
    EXPECT_EQ(columns.front(), "file");
    EXPECT_EQ(columns[17], "dx");
    EXPECT_EQ(columns[Column("YeMoDa") + 1], "YeMoDa_bits");
    EXPECT_EQ(columns.back(), "Bem4");
    EXPECT_EQ(korimo::exporter::CsvHeaderLine().substr(0, 14), "file,date_obs,");
    EXPECT_TRUE(korimo::exporter::CsvHeaderLine().ends_with("Bem4\r\n"));
}

// Databases and CSV tools take column names regardless of case (sqlite3, csvkit).
TEST(Catalog, ColumnNamesDifferWhateverTheirCase) {
    std::set<std::string> names;
    for (std::string name : CatalogColumns()) {
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(names.insert(name).second) << name;
    }
}

// Every float field comes back with its bits: a finite value from its text read as a double and
// rounded to a float, also in JSON, where it is a real number; a value that is no number in one
// form of each kind, the same text in CSV and JSON, its bits in the column behind it.
TEST(Catalog, EveryFloatComesBackExactly) {
    struct TCase {
        const char* name;
        std::uint32_t bits;
        const char* text;  // in CSV; in JSON a number or, for no finite value, a string
    };
    const TCase cases[] = {
        {"shortest float text reads one off through a double", 0x15AE43FD, "7.038530691851209E-26"},
        {"negative zero", 0x80000000, "-0.0"},
        {"whole value", 0x447A0000, "1000.0"},
        {"smallest denormal", 0x00000001, "1E-45"},
        {"largest float", 0x7F7FFFFF, "3.4028235E+38"},
        {"positive infinity", 0x7F800000, "inf"},
        {"negative infinity", 0xFF800000, "-inf"},
        {"quiet NaN", 0x7FC00000, "nan"},
        {"negative NaN", 0xFFC00000, "nan"},
        {"NaN with a payload", 0x7FC12345, "nan"},
        {"signalling NaN", 0x7F800001, "nan"},
    };
    for (const TCase& c : cases) {
        TOESHeader header = Dated();
        header.FixOffset = std::bit_cast<float>(c.bits);
        header.Integration = std::bit_cast<float>(c.bits);
        const std::vector<std::string> fields = ParseCsvRecord(CsvRecord("m42.oes", header));
        const auto record = nlohmann::json::parse(JsonRecord("m42.oes", header));
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", c.bits);
        const std::string bits = hex;
        EXPECT_EQ(fields[Column("FixOffset")], c.text) << c.name;
        EXPECT_EQ(fields[Column("FixOffset_bits")], bits) << c.name;
        EXPECT_EQ(record["FixOffset_bits"], bits) << c.name;
        const bool finite = std::isfinite(std::bit_cast<float>(c.bits));
        // Integration is also the decoded exposure time, when it is one.
        const bool exposure = finite && std::bit_cast<float>(c.bits) >= 0;
        EXPECT_EQ(fields[Column("exposure_s")], exposure ? c.text : "") << c.name;
        for (const char* name : {"FixOffset", "Integration"}) {
            const auto& value = record[name];
            if (!finite) {
                EXPECT_EQ(value, std::string(c.text)) << c.name << " " << name;
                continue;
            }
            ASSERT_TRUE(value.is_number_float()) << c.name << " " << name << ": " << value;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(value.get<double>())), c.bits)
                << c.name << " " << name;
            EXPECT_EQ(std::bit_cast<std::uint32_t>(
                          static_cast<float>(std::strtod(fields[Column(name)].c_str(), nullptr))),
                      c.bits)
                << c.name << " " << name;
        }
    }
}

TEST(Catalog, JsonRecordsParseWithNullForWhatIsNotGiven) {
    TOESHeader header = Dated();
    header.Temperature = std::numeric_limits<float>::quiet_NaN();
    header.JulDat = -std::numeric_limits<float>::infinity();
    header.YeMoDa = 2000 * 512 + 13 * 32 + 1;  // month 13
    korimo::testing::SetRemark(header, 2, "\"zitiert\" \\ \x01 \xB0");
    const auto record = nlohmann::json::parse(JsonRecord("bild\xE4.oes", header));
    ASSERT_TRUE(record.is_object());
    EXPECT_EQ(record.size(), CatalogColumns().size());
    EXPECT_EQ(record["file"], "bild\xC3\xA4.oes");  // a name that is no UTF-8, as Windows-1252
    EXPECT_TRUE(record["date_obs"].is_null());
    EXPECT_TRUE(record["temperature_c"].is_null());
    EXPECT_EQ(record["Temperature"], "nan");
    EXPECT_EQ(record["JulDat"], "-inf");
    EXPECT_EQ(record["exposure_s"], 90.5);
    EXPECT_EQ(record["Integration"].dump(), "90.5");
    EXPECT_EQ(record["remark3"], "\"zitiert\" \\ \x01 \xC2\xB0");
    EXPECT_EQ(record["columns"], 384);
}

TEST(Catalog, TheHeaderIsReadFromOesFilesOnly) {
    korimo::testing::TTempDir dir;
    const std::string odd = korimo::testing::WriteOESFile(dir, "t16.oes", MakeHeader(2, 2, 16),
                                                          std::vector<std::uint8_t>(8));
    EXPECT_EQ(korimo::exporter::ReadCatalogHeader(odd).Typ, 16);  // any pixel type is listed
    korimo::testing::WriteFile(dir.File("notes.txt"), std::string("Himmel klar"));
    EXPECT_THROW(korimo::exporter::ReadCatalogHeader(dir.File("notes.txt")),
                 korimo::exporter::ERefusedFile);
    EXPECT_THROW(korimo::exporter::ReadCatalogHeader(dir.File("missing.oes")),
                 korimo::exporter::ERefusedFile);
}

}  // namespace
