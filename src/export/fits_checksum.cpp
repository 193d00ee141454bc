#include "export/fits_checksum.h"

#include <fitsio.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korimo::exporter {

namespace {
std::uint64_t Fold(std::uint64_t sum) {
    while (sum >> 32) sum = (sum & 0xFFFFFFFFu) + (sum >> 32);
    return sum;
}

std::uint32_t BigEndianWord(const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return __builtin_bswap32(word);
}
// The plain sum of count big-endian words at bytes (count <= 2^20).
std::uint64_t SumOfWords(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t sum = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // A word is its high half times 2^16 plus its low half, each half a big-endian 16-bit number:
    // swap the bytes of every 16-bit lane, then sum the high halves and the low halves apart in
    // 32-bit lanes, which hold 2^16 halves of at most 0xFFFF before they could overflow.
    constexpr std::size_t kRun = std::size_t{1} << 15;  // 16-byte steps of one run
    const __m128i lowHalf = _mm_set1_epi32(0xFFFF);
    while (i + 4 <= count) {
        const std::size_t steps = std::min((count - i) / 4, kRun);
        __m128i high = _mm_setzero_si128();
        __m128i low = _mm_setzero_si128();
        for (std::size_t k = 0; k < steps; ++k, i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * i));
            const __m128i halves = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            high = _mm_add_epi32(high, _mm_and_si128(halves, lowHalf));
            low = _mm_add_epi32(low, _mm_srli_epi32(halves, 16));
        }
        std::uint32_t lanes[2][4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[0]), high);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes[1]), low);
        for (int k = 0; k < 4; ++k) sum += (std::uint64_t{lanes[0][k]} << 16) + lanes[1][k];
    }
#endif
    for (; i < count; ++i) sum += BigEndianWord(bytes + 4 * i);
    return sum;
}

}  // namespace

void TFitsChecksum::Add(const std::uint8_t* bytes, std::size_t count) {
    // First the word that the bytes added before began.
    if (pendingCount_ > 0) {
        while (pendingCount_ < 4 && count > 0) {
            pending_[pendingCount_++] = *bytes++;
            --count;
        }
        if (pendingCount_ < 4) return;
        sum_ = Fold(sum_ + BigEndianWord(pending_));
        pendingCount_ = 0;
    }
    // Each block of words is summed in 64 bits, where 2^20 words cannot overflow, then folded.
    constexpr std::size_t kBlockWords = std::size_t{1} << 20;
    while (count >= 4) {
        const std::size_t words = std::min(count / 4, kBlockWords);
        sum_ = Fold(sum_ + Fold(SumOfWords(bytes, words)));
        bytes += 4 * words;
        count -= 4 * words;
    }
    std::memcpy(pending_, bytes, count);
    pendingCount_ = count;
}

void TFitsChecksum::AddWordSum(std::uint64_t plainSum) {
    sum_ = Fold(sum_ + Fold(plainSum));
}

std::uint32_t TFitsChecksum::Sum() const {
    std::uint64_t sum = sum_;
    if (pendingCount_ > 0) {
        std::uint8_t last[4] = {};
        std::memcpy(last, pending_, pendingCount_);
        sum = Fold(sum + BigEndianWord(last));
    }
    return static_cast<std::uint32_t>(sum);
}

std::uint32_t TFitsChecksum::Combine(std::uint32_t a, std::uint32_t b) {
    return static_cast<std::uint32_t>(Fold(std::uint64_t{a} + b));
}

std::string ChecksumText(std::uint32_t sum) {
    char text[17] = {};
    fits_encode_chksum(sum, 1, text);
    return text;
}

}  // namespace korimo::exporter
