#include "inspect/pyramid.h"

#include <cmath>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korimo::inspect {

void TFloatBuffer::Resize(std::size_t n) {
    bytes_.SetPosition(0);
    bytes_.SetSize(0);
    bytes_.WriteSpan(n * sizeof(float));
    size_ = n;
}

namespace {

// The mean of the finite ones of n values; NaN when none is finite.
template <class T>
float FiniteMean(const T* const* values, int n) {
    double sum = 0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const double v = *values[i];
        if (std::isfinite(v)) {
            sum += v;
            ++count;
        }
    }
    return count > 0 ? static_cast<float>(sum / count) : std::nanf("");
}

// Level out from the w x h values at src: the mean of each 2 x 2 block, fewer at the edges.
// Returns true when a block held a non-finite value.
template <class T>
bool Reduce(const T* src, int w, int h, TPyramidLevel& out) {
    // Integers add exactly in float (4 * 32768 < 2^24); floats in double where the loop is not
    // vectorised.
    using Sum = std::conditional_t<std::is_floating_point_v<T>, double, float>;
    out.width = (w + 1) / 2;
    out.height = (h + 1) / 2;
    out.cells.Resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    bool nonFinite = false;
    const int pairs = w / 2;
    for (int r = 0; r < out.height; ++r) {
        const T* a = src + static_cast<std::size_t>(2 * r) * static_cast<std::size_t>(w);
        const bool two = 2 * r + 1 < h;
        const T* b = two ? a + w : a;
        // Without a second row the first stands in for it: the same mean.
        float* o =
            out.cells.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(out.width);
        int c = 0;
#if defined(__SSE2__)
        // Four cells a step: the sums of neighbouring values in 32-bit lanes.
        if constexpr (std::is_same_v<T, std::int16_t>) {
            const __m128i ones = _mm_set1_epi16(1);
            const __m128 quarter = _mm_set1_ps(0.25f);
            for (; c + 4 <= pairs; c += 4) {
                const __m128i top = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 2 * c));
                const __m128i bottom = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 2 * c));
                const __m128i sum =
                    _mm_add_epi32(_mm_madd_epi16(top, ones), _mm_madd_epi16(bottom, ones));
                _mm_storeu_ps(o + c, _mm_mul_ps(_mm_cvtepi32_ps(sum), quarter));
            }
        } else if constexpr (std::is_same_v<T, float>) {
            // In single precision; a sum that overflows is not finite and is made again below.
            const __m128 quarter = _mm_set1_ps(0.25f);
            for (; c + 4 <= pairs; c += 4) {
                const __m128 a0 = _mm_loadu_ps(a + 2 * c);
                const __m128 a1 = _mm_loadu_ps(a + 2 * c + 4);
                const __m128 b0 = _mm_loadu_ps(b + 2 * c);
                const __m128 b1 = _mm_loadu_ps(b + 2 * c + 4);
                const __m128 rows0 = _mm_add_ps(a0, b0);
                const __m128 rows1 = _mm_add_ps(a1, b1);
                const __m128 even = _mm_shuffle_ps(rows0, rows1, _MM_SHUFFLE(2, 0, 2, 0));
                const __m128 odd = _mm_shuffle_ps(rows0, rows1, _MM_SHUFFLE(3, 1, 3, 1));
                _mm_storeu_ps(o + c, _mm_mul_ps(_mm_add_ps(even, odd), quarter));
            }
        }
#endif
        for (; c < pairs; ++c) {
            const Sum s = (Sum(a[2 * c]) + Sum(a[2 * c + 1])) + (Sum(b[2 * c]) + Sum(b[2 * c + 1]));
            o[c] = static_cast<float>(s * Sum(0.25));
        }
        if (pairs < out.width) {
            o[pairs] = static_cast<float>((Sum(a[2 * pairs]) + Sum(b[2 * pairs])) * Sum(0.5));
        }
        if constexpr (std::is_floating_point_v<T>) {
            // A non-finite mean comes only from a non-finite value; those blocks again, with
            // the finite values alone.
            for (int k = 0; k < out.width; ++k) {
                if (std::isfinite(o[k])) continue;
                const int x = 2 * k;
                const T* block[4];
                int n = 0;
                block[n++] = a + x;
                if (x + 1 < w) block[n++] = a + x + 1;
                if (two) {
                    block[n++] = b + x;
                    if (x + 1 < w) block[n++] = b + x + 1;
                }
                for (int i = 0; i < n; ++i) nonFinite = nonFinite || !std::isfinite(*block[i]);
                o[k] = FiniteMean(block, n);
            }
        }
    }
    return nonFinite;
}

// The finite pixels of each 2 x 2 block of the w x h values at src, into level.weights.
void CountFinite(const float* src, int w, int h, TPyramidLevel& level) {
    level.weights.assign(level.cells.size(), 0.0f);
    for (int y = 0; y < h; ++y) {
        float* out = level.weights.data() +
                     static_cast<std::size_t>(y / 2) * static_cast<std::size_t>(level.width);
        const float* row = src + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) out[x / 2] += std::isfinite(row[x]) ? 1.0f : 0.0f;
    }
}

// Level out from level in whose cells are weighted: each 2 x 2 block's weighted mean and its
// total weight.
void ReduceWeighted(const TPyramidLevel& in, TPyramidLevel& out) {
    out.width = (in.width + 1) / 2;
    out.height = (in.height + 1) / 2;
    const std::size_t n =
        static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height);
    std::vector<double> sums(n, 0.0);
    out.weights.assign(n, 0.0f);
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            const std::size_t from = static_cast<std::size_t>(y) * in.width + x;
            const std::size_t to = static_cast<std::size_t>(y / 2) * out.width + x / 2;
            const float w = in.weights[from];
            if (w == 0) continue;
            sums[to] += double{w} * in.cells[from];
            out.weights[to] += w;
        }
    }
    out.cells.Resize(n);
    for (std::size_t i = 0; i < n; ++i)
        out.cells[i] = out.weights[i] > 0 ? static_cast<float>(sums[i] / out.weights[i]) : NAN;
}

}  // namespace

TPyramid::TPyramid(const TRawImage& image) {
    levels_.resize(kPyramidLevels);
    hasNonFinite_ = image.Visit([&](const auto* values) {
        return Reduce(values, image.Width(), image.Height(), levels_[0]);
    });
    levels_[0].blockSize = 2;
    if (hasNonFinite_)
        CountFinite(image.Values<float>(), image.Width(), image.Height(), levels_[0]);
    for (std::size_t k = 1; k < levels_.size(); ++k) {
        const TPyramidLevel& from = levels_[k - 1];
        if (hasNonFinite_) {
            ReduceWeighted(from, levels_[k]);
        } else {
            Reduce(from.cells.data(), from.width, from.height, levels_[k]);
        }
        levels_[k].blockSize = from.blockSize * 2;
    }
}

}  // namespace korimo::inspect
