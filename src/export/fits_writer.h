// OES to FITS: the pixels raw and lossless (Typ 4 as BITPIX 8, Typ 9 as BITPIX 16, Typ 32 and 34
// as BITPIX -32, bit for bit), the rows in reverse order so that FITS viewers, which draw the
// first row at the bottom, show the picture the right way up (fits_data_unit.h), the standard
// keywords where the header's meaning is certain, every header field raw as a keyword of its own
// (fits_keywords.h), and the 512 header bytes verbatim in the IMAGE extension OESHEAD. The headers
// are made with cfitsio, in memory (memory_fits.h): no path is ever handed to cfitsio's file name
// parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "export/fits_data_unit.h"
#include "korimolib/oes_header.h"
#include "rtl/atomic_file.h"

namespace korimo::exporter {

// The latest creation time that DATE can hold, 9999-12-31T23:59:59 UTC: a FITS date has four
// digits of year.
inline constexpr std::time_t kLatestCreationTime = 253402300799;

// The creation time of written files: $SOURCE_DATE_EPOCH when it is set (for reproducible output),
// else now. As the reproducible-builds convention asks, a value that is not the decimal digits of
// a number of seconds from 0 to kLatestCreationTime raises EBadSourceDateEpoch. korimo-cli and the
// Python package both take DATE from here.
std::time_t CreationTime();

// Writes the FITS file of an OES file with this header to sink, reading its pixel area (at least
// the bytes of the image size that the viewer takes) through read, a chunk of rows at a time.
// created is the file's creation time (keyword DATE), 0 to kLatestCreationTime (std::logic_error
// outside). Raises EOutputError when cfitsio fails, and whatever read and sink raise.
void WriteFitsStream(const TOESHeader& header, const TPixelReader& read, const TFitsSink& sink,
                     std::time_t created);

// The same in memory, from the pixel area at pixels.
std::vector<std::uint8_t> BuildFits(const TOESHeader& header, const std::uint8_t* pixels,
                                    std::time_t created);

// The primary header alone of the FITS file that WriteFitsStream writes (its blocks of cards, the
// file's first bytes), from one pass over the pixel area, read through read, that finds the range
// and the checksum of the data unit without making it.
std::vector<std::uint8_t> BuildFitsPrimaryHeader(const TOESHeader& header, const TPixelReader& read,
                                                 std::time_t created);

// Converts the OES file at inputPath into the FITS file outputPath, which appears only when
// complete (an existing file is replaced only with overwrite). Raises ERefusedFile for a file the
// viewer would not show, EInOutError "Lesen nach Dateiende (EOF)" for a file shorter than its
// header promises, and EOutputError. Touches no global state. folders: where the output's folder
// is noted to be synced later (TAtomicFile::Commit); without it the folder is synced at once.
void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created, rtl::TFolderSyncs* folders = nullptr);

}  // namespace korimo::exporter
