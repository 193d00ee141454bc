// A FITS file that cfitsio builds in memory, for the headers of the files Korimo writes: the one
// owner of a cfitsio handle, its buffer and its status. No path is ever handed to cfitsio's file
// name parser.
#pragma once

#include <fitsio.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korimo::exporter {

// The FITS file's building blocks: blocks of 2880 bytes, cards of 80 characters.
inline constexpr std::size_t kFitsBlock = 2880;
inline constexpr std::size_t kCardLength = 80;

// bytes rounded up to whole blocks.
inline std::size_t FitsBlocks(std::size_t bytes) {
    return (bytes + kFitsBlock - 1) / kFitsBlock * kFitsBlock;
}

// A FITS file held by cfitsio in memory that grows with realloc. cfitsio keeps the first error in
// Status() and does nothing after it, so a series of calls is checked once at its end.
class TMemoryFits {
public:
    // Raises std::bad_alloc, or EOutputError when cfitsio cannot make the file.
    TMemoryFits();
    ~TMemoryFits();
    TMemoryFits(const TMemoryFits&) = delete;
    TMemoryFits& operator=(const TMemoryFits&) = delete;

    fitsfile* File() { return file_; }
    int* Status() { return &status_; }

    // Raises EOutputError kMsgCannotWriteFits, with the step named by what and cfitsio's text as
    // detail, when a cfitsio call since the last check failed.
    void Check(const char* what) const;

    // The current header as it stands in a file: its cards of 80 characters, END, and blanks to
    // the end of the block. Read card by card, so that cfitsio does not lay out the data unit
    // (which for a large image would take memory in proportion to it).
    std::vector<std::uint8_t> HeaderBytes();

    // The current HDU, header and data, as written so far; for small HDUs.
    std::vector<std::uint8_t> HduBytes();

private:
    fitsfile* file_ = nullptr;
    void* buffer_ = nullptr;
    std::size_t size_ = 0;
    int status_ = 0;
};

}  // namespace korimo::exporter
