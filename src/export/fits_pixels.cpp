#include "export/fits_pixels.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace korimo::exporter {

namespace {

#if defined(__SSE2__)
__m128i Load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}
void Store(std::uint8_t* at, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
// The two bytes of each 16-bit lane change places.
__m128i SwapBytes16(__m128i v) {
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
// The lanes of range folded into lo and hi.
template <typename T>
void Fold(__m128i low, __m128i high, T& lo, T& hi) {
    constexpr std::size_t kLanes = 16 / sizeof(T);
    T lanes[2][kLanes];
    Store(reinterpret_cast<std::uint8_t*>(lanes[0]), low);
    Store(reinterpret_cast<std::uint8_t*>(lanes[1]), high);
    for (std::size_t k = 0; k < kLanes; ++k) {
        lo = lanes[0][k] < lo ? lanes[0][k] : lo;
        hi = lanes[1][k] > hi ? lanes[1][k] : hi;
    }
}
#endif

#if defined(__x86_64__)
// Whether the processor has AVX2, which the scan of 16-bit values uses where it can: twice the
// values a step of the SSE2 loop.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
}

// The range of count 16-bit values at in (count a multiple of 16) folded into lo and hi, and the
// sums of the values at even and at odd places added to first and second.
__attribute__((target("avx2"))) void ScanInt16Avx2(const std::uint8_t* in, std::size_t count,
                                                   std::int16_t& lo, std::int16_t& hi,
                                                   std::uint64_t& first, std::uint64_t& second) {
    // 32-bit lanes take 2^16 values of at most 0xFFFF: the runs are shorter than that.
    constexpr std::size_t kRun = std::size_t{1} << 16;
    const __m256i lowHalf = _mm256_set1_epi32(0xFFFF);
    for (std::size_t i = 0; i < count;) {
        const std::size_t end = i + std::min(kRun, count - i);
        __m256i low = _mm256_set1_epi16(std::numeric_limits<std::int16_t>::max());
        __m256i high = _mm256_set1_epi16(std::numeric_limits<std::int16_t>::min());
        __m256i evens = _mm256_setzero_si256();
        __m256i odds = _mm256_setzero_si256();
        for (; i < end; i += 16) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 2 * i));
            low = _mm256_min_epi16(low, v);
            high = _mm256_max_epi16(high, v);
            evens = _mm256_add_epi32(evens, _mm256_and_si256(v, lowHalf));
            odds = _mm256_add_epi32(odds, _mm256_srli_epi32(v, 16));
        }
        std::int16_t lows[16], highs[16];
        std::uint32_t sums[2][8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lows), low);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(highs), high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums[0]), evens);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums[1]), odds);
        for (int k = 0; k < 16; ++k) {
            lo = std::min(lo, lows[k]);
            hi = std::max(hi, highs[k]);
        }
        for (int k = 0; k < 8; ++k) {
            first += sums[0][k];
            second += sums[1][k];
        }
    }
}
#endif

}  // namespace

// Bytes: the range, a copy, and the checksum of the bytes where they stand.
template <>
template <bool kWrite>
void TFitsRows<std::uint8_t>::Pass(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128i low = _mm_set1_epi8(static_cast<char>(0xFF));
    __m128i high = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
        const __m128i v = Load(in + i);
        low = _mm_min_epu8(low, v);
        high = _mm_max_epu8(high, v);
    }
    Fold(low, high, lo_, hi_);
#endif
    for (; i < count; ++i) {
        lo_ = std::min(lo_, in[i]);
        hi_ = std::max(hi_, in[i]);
    }
    if constexpr (kWrite) std::memcpy(out, in, count);
    sum_.Add(in, count);
    offset_ += count;
}

// 16-bit values: a checksum word is the value at a stream offset of 0 mod 4 times 2^16 plus the
// value after it, so the values are summed apart by their place in the words.
template <>
template <bool kWrite>
void TFitsRows<std::int16_t>::Pass(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::uint64_t firstHalves = 0;  // values at even places counted from in
    std::uint64_t secondHalves = 0;
    std::size_t i = 0;
#if defined(__x86_64__)
    if (!kWrite && HasAvx2()) {
        i = count / 16 * 16;
        ScanInt16Avx2(in, i, lo_, hi_, firstHalves, secondHalves);
    }
#endif
#if defined(__SSE2__)
    // 32-bit lanes take 2^16 values of at most 0xFFFF: the runs are shorter than that.
    constexpr std::size_t kRun = std::size_t{1} << 15;
    const __m128i lowHalf = _mm_set1_epi32(0xFFFF);
    while (i + 8 <= count) {
        const std::size_t end = i + std::min(kRun, (count - i) / 8 * 8);
        __m128i low = _mm_set1_epi16(std::numeric_limits<std::int16_t>::max());
        __m128i high = _mm_set1_epi16(std::numeric_limits<std::int16_t>::min());
        __m128i first = _mm_setzero_si128();
        __m128i second = _mm_setzero_si128();
        for (; i < end; i += 8) {
            const __m128i v = Load(in + 2 * i);
            low = _mm_min_epi16(low, v);
            high = _mm_max_epi16(high, v);
            if constexpr (kWrite) Store(out + 2 * i, SwapBytes16(v));
            first = _mm_add_epi32(first, _mm_and_si128(v, lowHalf));
            second = _mm_add_epi32(second, _mm_srli_epi32(v, 16));
        }
        Fold(low, high, lo_, hi_);
        std::uint32_t lanes[2][4];
        Store(reinterpret_cast<std::uint8_t*>(lanes[0]), first);
        Store(reinterpret_cast<std::uint8_t*>(lanes[1]), second);
        for (int k = 0; k < 4; ++k) {
            firstHalves += lanes[0][k];
            secondHalves += lanes[1][k];
        }
    }
#endif
    for (; i < count; ++i) {
        std::uint16_t bits;
        std::memcpy(&bits, in + 2 * i, 2);
        const auto v = static_cast<std::int16_t>(bits);
        lo_ = std::min(lo_, v);
        hi_ = std::max(hi_, v);
        if constexpr (kWrite) {
            const std::uint16_t swapped = __builtin_bswap16(bits);
            std::memcpy(out + 2 * i, &swapped, 2);
        }
        (i % 2 == 0 ? firstHalves : secondHalves) += bits;
    }
    // A row that begins in the second half of a word has its places the other way round.
    const bool beginsWord = offset_ % 4 == 0;
    const std::uint64_t high = beginsWord ? firstHalves : secondHalves;
    const std::uint64_t low = beginsWord ? secondHalves : firstHalves;
    sum_.AddWordSum((high << 16) + low);
    offset_ += 2 * count;
}

// 32-bit values: each is a checksum word of its own, its value the bits of the float.
template <>
template <bool kWrite>
void TFitsRows<float>::Pass(const std::uint8_t* in, std::uint8_t* out, std::size_t count) {
    std::uint64_t words = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    __m128 low = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 high = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128i wide = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        const __m128i v = Load(in + 4 * i);
        // The value first: minps and maxps keep the second operand when the first is a NaN.
        low = _mm_min_ps(_mm_castsi128_ps(v), low);
        high = _mm_max_ps(_mm_castsi128_ps(v), high);
        if constexpr (kWrite) {
            Store(out + 4 * i,
                  SwapBytes16(_mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xB1), 0xB1)));
        }
        wide = _mm_add_epi64(wide, _mm_unpacklo_epi32(v, zero));
        wide = _mm_add_epi64(wide, _mm_unpackhi_epi32(v, zero));
    }
    Fold(_mm_castps_si128(low), _mm_castps_si128(high), lo_, hi_);
    std::uint64_t lanes[2];
    Store(reinterpret_cast<std::uint8_t*>(lanes), wide);
    words = lanes[0] + lanes[1];
#endif
    for (; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, in + 4 * i, 4);
        float v;
        std::memcpy(&v, &bits, 4);
        lo_ = v < lo_ ? v : lo_;
        hi_ = v > hi_ ? v : hi_;
        if constexpr (kWrite) {
            const std::uint32_t swapped = __builtin_bswap32(bits);
            std::memcpy(out + 4 * i, &swapped, 4);
        }
        words += bits;
    }
    sum_.AddWordSum(words);
    offset_ += 4 * count;
}

template void TFitsRows<std::uint8_t>::Pass<true>(const std::uint8_t*, std::uint8_t*, std::size_t);
template void TFitsRows<std::uint8_t>::Pass<false>(const std::uint8_t*, std::uint8_t*, std::size_t);
template void TFitsRows<std::int16_t>::Pass<true>(const std::uint8_t*, std::uint8_t*, std::size_t);
template void TFitsRows<std::int16_t>::Pass<false>(const std::uint8_t*, std::uint8_t*, std::size_t);
template void TFitsRows<float>::Pass<true>(const std::uint8_t*, std::uint8_t*, std::size_t);
template void TFitsRows<float>::Pass<false>(const std::uint8_t*, std::uint8_t*, std::size_t);

}  // namespace korimo::exporter
