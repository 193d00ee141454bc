// The FITS checksum: the 32-bit ones' complement sum of a byte stream read as big-endian 32-bit
// words (the carry out of the top bit comes back in at the bottom), as DATASUM holds it, and the
// 16-character text of CHECKSUM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace korimo::exporter {

class TFitsChecksum {
public:
    // Adds count bytes that follow the bytes added so far.
    void Add(const std::uint8_t* bytes, std::size_t count);
    // Adds whole words that the caller summed itself as plain numbers (each word the big-endian
    // value of four bytes that stand at a multiple of 4 in the stream), as bytes would add them.
    // Only while the bytes added so far are whole words.
    void AddWordSum(std::uint64_t plainSum);
    // The sum of everything added, the missing bytes of the last word taken as zeros (the fill
    // of a FITS data unit).
    std::uint32_t Sum() const;

    // a + b in ones' complement.
    static std::uint32_t Combine(std::uint32_t a, std::uint32_t b);

private:
    std::uint64_t sum_ = 0;  // words added, folded now and then
    std::uint8_t pending_[4] = {};
    std::size_t pendingCount_ = 0;
};

// The value of CHECKSUM for an HDU whose bytes, with CHECKSUM = '0000000000000000', sum to sum:
// the complement of the sum, encoded so that the HDU then sums to all ones.
std::string ChecksumText(std::uint32_t sum);

}  // namespace korimo::exporter
