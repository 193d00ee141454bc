#include "korimolib/oes_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "korimolib/display_range.h"
#include "rtl/byte_file.h"
#include "rtl/errors.h"
#include "rtl/extended.h"

namespace korimo {

std::int16_t LimitToRange(std::int16_t Lo, std::int16_t Value, std::int16_t Hi) {
    std::int16_t result = Value;
    if (Lo > Value) result = Lo;
    if (Hi < Value) result = Hi;
    return result;
}

int BytesPerSample(std::int32_t Typ) {
    switch (Typ) {
        case 4:
            return 1;
        case 9:
            return 2;
        case 32:
        case 34:
            return 4;
        default:
            return 0;
    }
}

namespace {

// The size of the buffer through which the pixel area is read.
constexpr std::size_t kReadBlockBytes = std::size_t{256} << 10;

// The smallest and the largest sample of the samples converted so far.
struct TSampleRange {
    std::int16_t smallest = SampleMax;
    std::int16_t largest = 0;

    void Add(std::int16_t Sample) {
        smallest = std::min(smallest, Sample);
        largest = std::max(largest, Sample);
    }
};

#if defined(__SSE2__)
// Running minimum and maximum of eight lanes of samples.
struct TLaneRange {
    __m128i smallest = _mm_set1_epi16(SampleMax);
    __m128i largest = _mm_setzero_si128();

    void Add(__m128i Samples) {
        smallest = _mm_min_epi16(smallest, Samples);
        largest = _mm_max_epi16(largest, Samples);
    }
    void FoldInto(TSampleRange& Range) const {
        alignas(16) std::int16_t lo[8];
        alignas(16) std::int16_t hi[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lo), smallest);
        _mm_store_si128(reinterpret_cast<__m128i*>(hi), largest);
        for (int i = 0; i < 8; ++i) {
            Range.smallest = std::min(Range.smallest, lo[i]);
            Range.largest = std::max(Range.largest, hi[i]);
        }
    }
};
#endif

// Each converter turns Count values of the row buffer at In into samples at Out (little-endian,
// the host order) and widens Range by them.

// Typ 4: v * 15 lies in 0..3825, inside the limits.
void ConvertBytes(const std::uint8_t* In, std::int16_t* Out, std::size_t Count,
                  TSampleRange& Range) {
    std::size_t i = 0;
#if defined(__SSE2__)
    TLaneRange lanes;
    const __m128i zero = _mm_setzero_si128();
    const __m128i fifteen = _mm_set1_epi16(15);
    for (; i + 16 <= Count; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + i));
        const __m128i low = _mm_mullo_epi16(_mm_unpacklo_epi8(bytes, zero), fifteen);
        const __m128i high = _mm_mullo_epi16(_mm_unpackhi_epi8(bytes, zero), fifteen);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i + 8), high);
        lanes.Add(low);
        lanes.Add(high);
    }
    lanes.FoldInto(Range);
#endif
    for (; i < Count; ++i) {
        Out[i] = static_cast<std::int16_t>(In[i] * 15);
        Range.Add(Out[i]);
    }
}

// Typ 9: negative values become 0 and 32767 becomes SampleMax.
void ConvertWords(const std::uint8_t* In, std::int16_t* Out, std::size_t Count,
                  TSampleRange& Range) {
    std::size_t i = 0;
#if defined(__SSE2__)
    TLaneRange lanes;
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(SampleMax);
    for (; i + 8 <= Count; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In + 2 * i));
        const __m128i s = _mm_min_epi16(_mm_max_epi16(v, zero), top);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), s);
        lanes.Add(s);
    }
    lanes.FoldInto(Range);
#endif
    for (; i < Count; ++i) {
        std::int16_t v;
        std::memcpy(&v, In + 2 * i, 2);
        Out[i] = v < 0 ? std::int16_t{0} : std::min(v, SampleMax);
        Range.Add(Out[i]);
    }
}

// Typ 32 and 34, the rule itself: x = (|Minimum| + v) * factor in extended precision, cut toward
// zero, negatives to 0, then times 3 and capped. kNoSample where x cannot be cut to 32 bits (a
// not-a-number, beyond the 32-bit range): there the rule raises the floating-point error.
std::int16_t FloatSampleOrNone(float Value, long double AbsMinimum, long double Factor) {
    const long double x = (AbsMinimum + static_cast<long double>(Value)) * Factor;
    if (!rtl::TruncFits(x)) return kNoSample;
    const std::int64_t t = std::max<std::int32_t>(static_cast<std::int32_t>(x), 0);
    return static_cast<std::int16_t>(std::min<std::int64_t>(3 * t, SampleMax));
}

// The rule as ReadOESFile applies it: a value without a sample raises the floating-point error;
// when Tolerant, its sample is kNoSample instead.
std::int16_t FloatSample(float Value, long double AbsMinimum, long double Factor, bool Tolerant) {
    const std::int16_t sample = FloatSampleOrNone(Value, AbsMinimum, Factor);
    if (sample == kNoSample && !Tolerant) rtl::RaiseInvalidOp();
    return sample;
}

// The same sample from x computed in double precision, when x settles it; -1 when it does not.
//
// Why this agrees with FloatSample: |Minimum|, v and the factor are floats, so the sum and the
// product are the only roundings in either precision, and neither can underflow or overflow a
// double (the factor lies between about 2^-118 and 2^22 in magnitude, or is 0 or 4096). With E the
// exact product, the double result x' and the extended result x both lie within 2^-52 |E| of E,
// so |x - x'| < 2^-51 |x'|: below 2^-37 wherever |x'| < 10923. The sample depends only on
// trunc(x) clamped to 0..10922 (3 * 10922 = 32766) and on x lying inside the 32-bit range:
// - x' < 0.999 (and above -2^30): x < 1, so trunc(x) <= 0 and the sample is 0;
// - x' >= 10923 (and below 2^30): the sample is 32766;
// - otherwise x' = k + r with k = trunc(x') in 0..10922: when r keeps 2^-30 away from 0 and 1, x
//   lies in (k, k + 1) too and the sample is 3k.
// Everything else (near a whole number, outside +-2^30, not a number) is left to the rule.
int QuickFloatSample(float Value, double AbsMinimum, double Factor) {
    const double x = (AbsMinimum + static_cast<double>(Value)) * Factor;
    if (!(x > -0x1p30 && x < 0x1p30)) return -1;
    if (x < 0.999) return 0;
    if (x >= 10923.0) return SampleMax;
    const auto k = static_cast<std::int32_t>(x);
    const double r = x - k;
    if (!(r > 0x1p-30 && r < 1 - 0x1p-30)) return -1;
    return std::min(3 * k, std::int32_t{SampleMax});
}

// A sample by QuickFloatSample, else by the rule. The rule may raise (unless Tolerant).
std::int16_t SettledFloatSample(float Value, double QuickMinimum, double QuickFactor,
                                long double AbsMinimum, long double Factor, bool Tolerant) {
    const int quick = QuickFloatSample(Value, QuickMinimum, QuickFactor);
    return quick >= 0 ? static_cast<std::int16_t>(quick)
                      : FloatSample(Value, AbsMinimum, Factor, Tolerant);
}

#if defined(__SSE2__)
// QuickFloatSample for two values of x at once.
struct TQuickPair {
    __m128i truncated;  // trunc(x) in the two low 32-bit lanes
    __m128d unsettled;  // all ones in a lane that the rule must decide
};

TQuickPair QuickFloatPair(__m128d X) {
    const __m128i k = _mm_cvttpd_epi32(X);
    const __m128d r = _mm_sub_pd(X, _mm_cvtepi32_pd(k));
    const __m128d outside =
        _mm_or_pd(_mm_cmpngt_pd(X, _mm_set1_pd(-0x1p30)), _mm_cmpnlt_pd(X, _mm_set1_pd(0x1p30)));
    const __m128d middle =
        _mm_and_pd(_mm_cmpge_pd(X, _mm_set1_pd(0.999)), _mm_cmplt_pd(X, _mm_set1_pd(10923.0)));
    const __m128d clear = _mm_and_pd(_mm_cmpgt_pd(r, _mm_set1_pd(0x1p-30)),
                                     _mm_cmplt_pd(r, _mm_set1_pd(1 - 0x1p-30)));
    return {k, _mm_or_pd(outside, _mm_andnot_pd(clear, middle))};
}
#endif

// On a raise, *Converted tells how many samples of the row were complete. When Tolerant, a value
// without a sample raises nothing: it is written as kNoSample and left out of Range.
void ConvertFloats(const std::uint8_t* In, std::int16_t* Out, std::size_t Count,
                   long double AbsMinimum, long double Factor, bool Tolerant, TSampleRange& Range,
                   std::size_t* Converted) {
    const auto quickMinimum = static_cast<double>(AbsMinimum);
    const auto quickFactor = static_cast<double>(Factor);
    std::size_t i = 0;
#if defined(__SSE2__)
    // Eight values a step; a step with a value that QuickFloatSample does not settle goes value
    // by value below, so that a raise comes at its value with the samples before it written.
    TLaneRange lanes;
    const __m128d offset = _mm_set1_pd(quickMinimum);
    const __m128d scale = _mm_set1_pd(quickFactor);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(SampleMax / 3);  // 10922
    const __m128i three = _mm_set1_epi16(3);
    for (; i + 8 <= Count; i += 8) {
        const __m128 lowFour = _mm_loadu_ps(reinterpret_cast<const float*>(In + 4 * i));
        const __m128 highFour = _mm_loadu_ps(reinterpret_cast<const float*>(In + 4 * i + 16));
        const auto x = [&](__m128 four) {
            return _mm_mul_pd(_mm_add_pd(offset, _mm_cvtps_pd(four)), scale);
        };
        const TQuickPair a = QuickFloatPair(x(lowFour));
        const TQuickPair b = QuickFloatPair(x(_mm_movehl_ps(lowFour, lowFour)));
        const TQuickPair c = QuickFloatPair(x(highFour));
        const TQuickPair d = QuickFloatPair(x(_mm_movehl_ps(highFour, highFour)));
        const __m128d unsettled =
            _mm_or_pd(_mm_or_pd(a.unsettled, b.unsettled), _mm_or_pd(c.unsettled, d.unsettled));
        if (_mm_movemask_pd(unsettled) != 0) {
            lanes.FoldInto(Range);  // Range is complete should a value raise
            for (std::size_t j = i; j < i + 8; ++j) {
                float v;
                std::memcpy(&v, In + 4 * j, 4);
                *Converted = j;
                Out[j] =
                    SettledFloatSample(v, quickMinimum, quickFactor, AbsMinimum, Factor, Tolerant);
                if (Out[j] != kNoSample) Range.Add(Out[j]);
            }
            continue;
        }
        // trunc(x) of settled values lies within +-2^30: saturated to 16 bits it keeps its place
        // against 0 and 10922, so clamping there and times 3 give the samples.
        const __m128i t = _mm_packs_epi32(_mm_unpacklo_epi64(a.truncated, b.truncated),
                                          _mm_unpacklo_epi64(c.truncated, d.truncated));
        const __m128i s = _mm_mullo_epi16(_mm_min_epi16(_mm_max_epi16(t, zero), top), three);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), s);
        lanes.Add(s);
    }
    lanes.FoldInto(Range);
#endif
    for (; i < Count; ++i) {
        float v;
        std::memcpy(&v, In + 4 * i, 4);
        *Converted = i;
        Out[i] = SettledFloatSample(v, quickMinimum, quickFactor, AbsMinimum, Factor, Tolerant);
        if (Out[i] != kNoSample) Range.Add(Out[i]);
    }
    *Converted = Count;
}

// ReadOESFile, and with Tolerant its variant for pictures of every image.
void ReadSamples(const std::string& FileName, rtl::TMemoryStream& Samples, std::int16_t& Rows,
                 std::int16_t& Columns, std::int16_t& MinSample, std::int16_t& MaxSample,
                 float& YeMoDa, float& HoMiSe, float& Integration, float& Temperature,
                 TRemarks& Remarks, TOESHeader& Header, bool Tolerant, rtl::TMemoryStream* Pixels,
                 TSampleCounts* Counts, bool& Failed) {
    MinSample = SampleMax;
    MaxSample = 0;
    YeMoDa = HoMiSe = Integration = Temperature = 0;
    for (auto& remark : Remarks) remark.clear();
    Failed = true;
    Samples.SetPosition(0);
    if (Pixels != nullptr) {
        Pixels->SetSize(0);
        Pixels->SetPosition(0);
    }

    rtl::TByteFile file;
    if (!file.Open(FileName)) return;
    file.ReadBlock(&Header, sizeof Header);  // on a short file the bytes read stay in Header
    if (!IsOESHeader(Header)) return;
    const int bytesPerSample = BytesPerSample(Header.Typ);
    if (bytesPerSample == 0) return;

    Rows = static_cast<std::int16_t>(Header.dy);
    Columns = static_cast<std::int16_t>(Header.dx);
    for (std::size_t i = 0; i < Remarks.size(); ++i) {
        Remarks[i].assign(reinterpret_cast<const char*>(Header.Bem[i]), kRemarkLength);
    }
    Temperature = Header.Temperature;
    Integration = Header.Integration;
    YeMoDa = Header.YeMoDa;
    HoMiSe = Header.HoMiSe;

    const long double factor = FloatSampleFactor(Header);
    const long double absMinimum = std::fabs(static_cast<long double>(Header.Minimum));
    // Only a difference Maximum - Minimum that is not a number makes the factor none.
    if (std::isnan(factor) && !Tolerant) rtl::RaiseInvalidOp();

    if (Rows > 0 && Columns > 0) {
        const auto rowSamples = static_cast<std::size_t>(Columns);
        const std::size_t rowBytes = rowSamples * static_cast<std::size_t>(bytesPerSample);
        // Room for the rows the file can hold, so a header that promises more than the file has
        // allocates nothing in proportion to the promise.
        const std::int64_t available = std::max<std::int64_t>(0, file.Size() - 512);
        const std::int64_t rowsInFile =
            std::min<std::int64_t>(Rows, available / static_cast<std::int64_t>(rowBytes));
        // Samples that are counted go through one row's room.
        std::unique_ptr<std::int16_t[]> countedRow;
        if (Counts != nullptr) {
            countedRow = std::make_unique_for_overwrite<std::int16_t[]>(rowSamples);
        } else {
            Samples.Reserve(rowsInFile * static_cast<std::int64_t>(rowSamples) * 2);
        }
        if (Pixels != nullptr) Pixels->Reserve(rowsInFile * static_cast<std::int64_t>(rowBytes));

        // Whole rows are fetched a block at a time into a buffer of fixed size (one row when a
        // row is larger), or straight into Pixels where they are kept: fewer read calls than one
        // per row, the same result. A block that ends early still has its complete rows
        // converted before the end-of-file error.
        const std::size_t rowsPerBlock = std::max<std::size_t>(1, kReadBlockBytes / rowBytes);
        std::unique_ptr<std::uint8_t[]> buffer;
        if (Pixels == nullptr) {
            buffer = std::make_unique_for_overwrite<std::uint8_t[]>(rowsPerBlock * rowBytes);
        }
        TSampleRange range;
        const auto convertRow = [&](const std::uint8_t* in) {
            const std::int64_t rowStart = Samples.Position();
            auto* out = Counts != nullptr
                            ? countedRow.get()
                            : reinterpret_cast<std::int16_t*>(Samples.WriteSpan(rowSamples * 2));
            std::size_t converted = rowSamples;
            try {
                switch (bytesPerSample) {
                    case 1:
                        ConvertBytes(in, out, rowSamples, range);
                        break;
                    case 2:
                        ConvertWords(in, out, rowSamples, range);
                        break;
                    default:
                        ConvertFloats(in, out, rowSamples, absMinimum, factor, Tolerant, range,
                                      &converted);
                        break;
                }
            } catch (...) {
                // Keep the samples before the failing value and nothing after it. range holds
                // exactly those of this row: a raise comes before its value is added.
                if (Counts == nullptr) {
                    const std::int64_t end = rowStart + static_cast<std::int64_t>(converted) * 2;
                    Samples.SetSize(end);
                    Samples.SetPosition(end);
                }
                MinSample = range.smallest;
                MaxSample = range.largest;
                throw;
            }
            MinSample = range.smallest;
            MaxSample = range.largest;
            if (Counts != nullptr && !Counts->Count(reinterpret_cast<const std::uint8_t*>(out),
                                                    static_cast<std::int64_t>(rowSamples))) {
                throw std::logic_error("ReadOESFileCounting: a sample outside 0..SampleMax");
            }
        };
        for (std::size_t remaining = static_cast<std::size_t>(Rows); remaining > 0;) {
            const std::size_t wanted = std::min(rowsPerBlock, remaining);
            std::uint8_t* block = buffer.get();
            if (Pixels != nullptr) block = Pixels->WriteSpan(wanted * rowBytes);
            const std::size_t complete = file.ReadSome(block, wanted * rowBytes) / rowBytes;
            if (Pixels != nullptr && complete < wanted) {
                // Keep the complete rows only.
                const std::int64_t end =
                    Pixels->Position() - static_cast<std::int64_t>((wanted - complete) * rowBytes);
                Pixels->SetSize(end);
            }
            for (std::size_t r = 0; r < complete; ++r) convertRow(block + r * rowBytes);
            if (complete < wanted) rtl::RaiseEndOfFile();
            remaining -= wanted;
        }
    }
    Failed = false;
}

}  // namespace

void ReadOESFile(const std::string& FileName, rtl::TMemoryStream& Samples, std::int16_t& Rows,
                 std::int16_t& Columns, std::int16_t& MinSample, std::int16_t& MaxSample,
                 float& YeMoDa, float& HoMiSe, float& Integration, float& Temperature,
                 TRemarks& Remarks, TOESHeader& Header, bool& Failed) {
    ReadSamples(FileName, Samples, Rows, Columns, MinSample, MaxSample, YeMoDa, HoMiSe, Integration,
                Temperature, Remarks, Header, false, nullptr, nullptr, Failed);
}

void ReadOESFileKeepingPixels(const std::string& FileName, rtl::TMemoryStream& Samples,
                              rtl::TMemoryStream& Pixels, std::int16_t& Rows, std::int16_t& Columns,
                              std::int16_t& MinSample, std::int16_t& MaxSample, float& YeMoDa,
                              float& HoMiSe, float& Integration, float& Temperature,
                              TRemarks& Remarks, TOESHeader& Header, bool& Failed) {
    ReadSamples(FileName, Samples, Rows, Columns, MinSample, MaxSample, YeMoDa, HoMiSe, Integration,
                Temperature, Remarks, Header, false, &Pixels, nullptr, Failed);
}

void ReadOESFileCounting(const std::string& FileName, rtl::TMemoryStream& Pixels,
                         TSampleCounts& Counts, std::int16_t& Rows, std::int16_t& Columns,
                         std::int16_t& MinSample, std::int16_t& MaxSample, float& YeMoDa,
                         float& HoMiSe, float& Integration, float& Temperature, TRemarks& Remarks,
                         TOESHeader& Header, bool& Failed) {
    Counts = TSampleCounts();
    rtl::TMemoryStream none;
    ReadSamples(FileName, none, Rows, Columns, MinSample, MaxSample, YeMoDa, HoMiSe, Integration,
                Temperature, Remarks, Header, false, &Pixels, &Counts, Failed);
}

void ReadOESFileTolerant(const std::string& FileName, rtl::TMemoryStream& Samples,
                         std::int16_t& Rows, std::int16_t& Columns, std::int16_t& MinSample,
                         std::int16_t& MaxSample, float& YeMoDa, float& HoMiSe, float& Integration,
                         float& Temperature, TRemarks& Remarks, TOESHeader& Header, bool& Failed) {
    ReadSamples(FileName, Samples, Rows, Columns, MinSample, MaxSample, YeMoDa, HoMiSe, Integration,
                Temperature, Remarks, Header, true, nullptr, nullptr, Failed);
}

long double FloatSampleFactor(const TOESHeader& Header) {
    if (Header.Typ != 32) return 4096;
    const long double d =
        static_cast<long double>(Header.Maximum) - static_cast<long double>(Header.Minimum);
    if (std::isnan(d)) return d;
    if (std::fabs(d) <= 0.001L) return 4096;
    return static_cast<float>(4096.0L / d);
}

double RawValueOfSample(const TOESHeader& Header, std::int16_t s) {
    switch (Header.Typ) {
        case 4:
            return s / 15.0;
        case 9:
            return s;
        default: {
            const long double absMinimum = std::fabs(static_cast<long double>(Header.Minimum));
            return static_cast<double>(static_cast<long double>(s / 3) / FloatSampleFactor(Header) -
                                       absMinimum);
        }
    }
}

}  // namespace korimo
