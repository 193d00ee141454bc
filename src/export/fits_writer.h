// OES to FITS: the pixels raw and lossless (Typ 4 as BITPIX 8, Typ 9 as BITPIX 16, Typ 32 and 34
// as BITPIX -32, bit for bit), the rows in reverse order so that FITS viewers, which draw the
// first row at the bottom, show the picture the right way up, the standard keywords where the
// header's meaning is certain, every header field raw as a keyword of its own, and the 512 header
// bytes verbatim in the IMAGE extension OESHEAD. Written with cfitsio, in memory: no path is ever
// handed to cfitsio's file name parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "korimolib/oes_header.h"

namespace korimo::exporter {

// The bytes of a FITS file, in memory that cfitsio allocated.
struct TFitsBytes {
    struct TFree {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t, TFree> Data;
    std::size_t Size = 0;
};

// The FITS file of an OES file with this header and pixel area (as stored; at least the bytes of
// the image size that the viewer takes). created is the file's creation time (keyword DATE).
// Raises EOutputError when cfitsio fails.
TFitsBytes BuildFits(const TOESHeader& header, const std::uint8_t* pixels, std::time_t created);

// Converts the OES file at inputPath into the FITS file outputPath, which appears only when
// complete (an existing file is replaced only with overwrite). Raises ERefusedFile for a file the
// viewer would not show, the reader's rtl errors for a file that ends early, and EOutputError.
void WriteFits(const std::string& inputPath, const std::string& outputPath, bool overwrite,
               std::time_t created);

// A Windows-1252 text as printable ASCII for a FITS string: umlauts as ae, oe, ue (Ae, Oe, Ue),
// ß as ss, ° as deg, every other character outside 0x20..0x7E as "?".
std::string FitsAscii(const std::string& cp1252);

}  // namespace korimo::exporter
