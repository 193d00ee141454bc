/*
 * Lets cfitsio build small FITS files in a malloc buffer and copies finished headers or HDUs out
 * of it. Calls made through File() and Status() share one status with the methods here, so the
 * first failure surfaces at the next Check, also inside HeaderBytes and HduBytes.
 */
#include "export/memory_fits.h"

#include <cstdlib>
#include <new>
#include <string>

#include "rtl/errors.h"

namespace korimo::exporter {

TMemoryFits::TMemoryFits() {
    size_ = 8 * kFitsBlock;
    buffer_ = std::malloc(size_);
    if (buffer_ == nullptr) throw std::bad_alloc();
    // cfitsio keeps the addresses of buffer_ and size_ and updates both when realloc moves the
    // block, so the object must stay where it is.
    fits_create_memfile(&file_, &buffer_, &size_, 8 * kFitsBlock, std::realloc, &status_);
    Check("fits_create_memfile");
}

TMemoryFits::~TMemoryFits() {
    // Closing may still write to the buffer, so it comes before the free.
    if (file_ != nullptr) {
        int ignored = 0;
        fits_close_file(file_, &ignored);
    }
    std::free(buffer_);
}

void TMemoryFits::Check(const char* what) const {
    if (status_ == 0) return;
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status_, text);
    throw rtl::EOutputError(
        rtl::WithDetail(rtl::kMsgCannotWriteFits, std::string(what) + ": " + text));
}

std::vector<std::uint8_t> TMemoryFits::HeaderBytes() {
    int cards = 0;
    int room = 0;
    fits_get_hdrspace(file_, &cards, &room, &status_);
    std::string text;
    char card[FLEN_CARD] = {};
    for (int i = 1; i <= cards; ++i) {
        fits_read_record(file_, i, card, &status_);
        text += card;
        // Pads each card to its full 80 characters, so that card 3 starts at 160 however short the
        // text before it.
        text.resize(static_cast<std::size_t>(i) * kCardLength, ' ');
    }
    Check("fits_read_record");
    // cards does not count END, so it is added by hand.
    text += "END";
    text.resize(FitsBlocks(text.size()), ' ');
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> TMemoryFits::HduBytes() {
    fits_set_hdustruc(file_, &status_);
    // Brings cfitsio's own buffers into memory; buffer_ is read only afterwards, as it may have
    // moved.
    fits_flush_buffer(file_, 0, &status_);
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    fits_get_hduaddrll(file_, &headStart, &dataStart, &dataEnd, &status_);
    Check("fits_get_hduaddrll");
    const auto* bytes = static_cast<const std::uint8_t*>(buffer_);
    return std::vector<std::uint8_t>(bytes + headStart, bytes + dataEnd);
}

}  // namespace korimo::exporter
