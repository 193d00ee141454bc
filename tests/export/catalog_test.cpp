// The catalogue's records: CSV quoting, number texts, JSON that parses, what a record holds.
#include "export/catalog.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <nlohmann/json.hpp>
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

std::size_t Column(const std::string& name) {
    const auto& columns = CatalogColumns();
    return static_cast<std::size_t>(std::find(columns.begin(), columns.end(), name) -
                                    columns.begin());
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
    EXPECT_EQ(fields[Column("typ")], "32");
    EXPECT_EQ(fields[Column("Temperature")], "-25.3");
    EXPECT_EQ(fields[Column("Magic2")], "19870818");
    EXPECT_EQ(fields[Column("Reserved")], std::string(216, '0'));
    EXPECT_EQ(fields[Column("Bem1")], std::string(128, '0'));
}

TEST(Catalog, ColumnsBeginWithTheDecodedValuesThenEveryRawField) {
    const auto& columns = CatalogColumns();
    ASSERT_EQ(columns.size(), 15u + 42u);
    EXPECT_EQ(columns.front(), "file");
    EXPECT_EQ(columns[15], "dx");
    EXPECT_EQ(columns.back(), "Bem4");
    EXPECT_EQ(korimo::exporter::CsvHeaderLine().substr(0, 14), "file,date_obs,");
    EXPECT_TRUE(korimo::exporter::CsvHeaderLine().ends_with("Bem4\r\n"));
}

TEST(Catalog, JsonRecordsParseWithNullForWhatIsNoNumber) {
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
    EXPECT_TRUE(record["Temperature"].is_null());
    EXPECT_TRUE(record["JulDat"].is_null());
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
