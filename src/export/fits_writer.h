// OES to FITS: the pixels raw and lossless (Typ 4 as BITPIX 8, Typ 9 as BITPIX 16, Typ 32 and 34
// as BITPIX -32, bit for bit), the rows in reverse order so that FITS viewers, which draw the
// first row at the bottom, show the picture the right way up, the standard keywords where the
// header's meaning is certain, every header field raw as a keyword of its own, and the 512 header
// bytes verbatim in the IMAGE extension OESHEAD. Written with cfitsio, in memory: no path is ever
// handed to cfitsio's file name parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "korimolib/oes_header.h"

namespace korimo::exporter {

// Where the bytes of a FITS file go: appended one after the other, and written again over bytes
// appended before (the header, once the checksum of the data is known).
struct TFitsSink {
    std::function<void(const void* data, std::size_t count)> Append;
    std::function<void(std::size_t offset, const void* data, std::size_t count)> Overwrite;
};

// The latest creation time that DATE can hold, 9999-12-31T23:59:59 UTC: a FITS date has four
// digits of year.
inline constexpr std::time_t kLatestCreationTime = 253402300799;

// Where the pixel area comes from: count bytes from offset (bytes into the area) into buffer.
using TPixelReader = std::function<void(std::size_t offset, void* buffer, std::size_t count)>;

// Writes the FITS file of an OES file with this header to sink, reading its pixel area (at least
// the bytes of the image size that the viewer takes) through read, a chunk of rows at a time.
// created is the file's creation time (keyword DATE), 0 to kLatestCreationTime (std::logic_error
// outside). Raises EOutputError when cfitsio fails, and whatever read and sink raise.
void WriteFitsStream(const TOESHeader& header, const TPixelReader& read, const TFitsSink& sink,
                     std::time_t created);

// The same in memory, from the pixel area at pixels.
std::vector<std::uint8_t> BuildFits(const TOESHeader& header, const std::uint8_t* pixels,
                                    std::time_t created);

// Converts the OES file at inputPath into the FITS file outputPath, which appears only when
// complete (an existing file is replaced only with overwrite). Raises ERefusedFile for a file the
// viewer would not show, EInOutError "Lesen nach Dateiende (EOF)" for a file shorter than its
// header promises, and EOutputError. Touches no global state. folders: where the output's folder
// is noted to be synced later (TAtomicFile::Commit); without it the folder is synced at once.
void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created, TFolderSyncs* folders = nullptr);

// A Windows-1252 text as printable ASCII for a FITS string: umlauts as ae, oe, ue (Ae, Oe, Ue),
// ß as ss, ° as deg, every other character outside 0x20..0x7E as "?".
std::string FitsAscii(const std::string& cp1252);

}  // namespace korimo::exporter
