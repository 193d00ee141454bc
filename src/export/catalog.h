// The header catalogue of an archive: one record per OES file, read from its 512-byte header
// alone, as a CSV line (RFC 4180) or a JSON object. The columns: the file, the decoded values a
// person searches by, then every raw header field in header order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/input_files.h"
#include "korimolib/oes_header.h"

namespace korimo::exporter {

// The header of the file at path when it holds an OES header (CheckOESFile, whatever its pixel
// type and its size), read by one open and one 512-byte read. Otherwise raises as Refuse does:
// ENoOESFile "Dies ist keine OES-Datei", ERefusedFile "Die Datei kann nicht geöffnet werden".
TOESHeader ReadCatalogHeader(const std::string& path);

// The header of an input of the catalogue (CollectInputs): none for a file from a folder's listing
// that was read and holds no OES header, which the catalogue passes over; otherwise as
// ReadCatalogHeader. Not for an input with a ListingError.
std::optional<TOESHeader> CatalogHeaderOf(const TInputFile& input);

// The column names in order.
const std::vector<std::string>& CatalogColumns();

// What a column holds, the same in every record: a text; a whole number; a real number (a float
// that is no number is "nan", "inf" or "-inf"); an instant of the camera system's clock as
// "YYYY-MM-DDThh:mm:ss.sss". A decoded value may be missing (empty in CSV, null in JSON).
enum class TCatalogType { Text, Integer, Real, Time };

// The type of each column, in the order of CatalogColumns.
const std::vector<TCatalogType>& CatalogColumnTypes();

// The CSV header line and the record of one file, each ending in CR LF (UTF-8). path is a byte
// string as the file system names it.
std::string CsvHeaderLine();
std::string CsvRecord(const std::string& path, const TOESHeader& header);

// The record of one file as a compact JSON object (UTF-8) with the same names and texts; a float
// that is no number is the string of its CSV text ("nan", "inf", "-inf").
std::string JsonRecord(const std::string& path, const TOESHeader& header);

}  // namespace korimo::exporter
