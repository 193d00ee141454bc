// Which keywords the FITS file of an OES file gets, and from what: the keyword mapping of
// docs/export.md ("The FITS file"). A change there is a change here, and nowhere else.
#pragma once

#include <cstdint>
#include <ctime>

#include "export/fits_data_unit.h"
#include "export/fits_keyword_writer.h"
#include "korimolib/oes_header.h"

namespace korimo::exporter {

// The keywords where the header's meaning is certain, with a COMMENT for each value that is not
// given saying why, and the HISTORY of the conversion. range: the pixels' range; bitpix: the
// data unit's BITPIX; created: the file's creation time (DATE).
void WriteStandardKeywords(TKeywordWriter& keys, const TOESHeader& header, const TValueRange& range,
                           int bitpix, std::time_t created);

// Every header field raw as a keyword of its own, in header order.
void WriteRawKeywords(TKeywordWriter& keys, const TOESHeader& header);

// CHECKSUM (zeros, to be filled in) and DATASUM of a data unit that sums to dataSum, with fixed
// comments (cfitsio's own routine would date them, and the same input is to give the same file).
void WriteChecksumKeywords(TKeywordWriter& keys, std::uint32_t dataSum);

}  // namespace korimo::exporter
