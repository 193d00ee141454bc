#include "korimolib/oes_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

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

int BytesPerSample(std::int32_t typ) {
    switch (typ) {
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

// Each converter turns count values of the row buffer into samples at out (little-endian, the
// host order) and returns how many it converted; only the float types can stop early, by raising.

void ConvertBytes(const std::uint8_t* in, std::int16_t* out, std::size_t count) {
    // v * 15 lies in 0..3825, inside the limits.
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::int16_t>(in[i] * 15);
}

void ConvertWords(const std::uint8_t* in, std::int16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::int16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        // Negative values become 0 and 32767 becomes SampleMax.
        out[i] = v < 0 ? std::int16_t{0} : std::min(v, SampleMax);
    }
}

// Typ 32 and 34: x = (|Minimum| + v) * factor in extended precision, cut toward zero (raising on
// a not-a-number or a value beyond 32 bits), negatives to 0, then times 3 and capped. On a raise,
// *converted tells how many samples of the row were complete.
void ConvertFloats(const std::uint8_t* in, std::int16_t* out, std::size_t count,
                   long double absMinimum, long double factor, std::size_t* converted) {
    for (std::size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, in + 4 * i, 4);
        *converted = i;
        const long double x = (absMinimum + static_cast<long double>(v)) * factor;
        const std::int64_t t = std::max<std::int32_t>(rtl::Trunc(x), 0);
        out[i] = static_cast<std::int16_t>(std::min<std::int64_t>(3 * t, SampleMax));
    }
    *converted = count;
}

}  // namespace

void ReadOESFile(const std::string& FileName, rtl::TMemoryStream& Samples, std::int16_t& Rows,
                 std::int16_t& Columns, std::int16_t& MinSample, std::int16_t& MaxSample,
                 float& YeMoDa, float& HoMiSe, float& Integration, float& Temperature,
                 TRemarks& Remarks, TOESHeader& Header, bool& Failed) {
    MinSample = SampleMax;
    MaxSample = 0;
    YeMoDa = HoMiSe = Integration = Temperature = 0;
    for (auto& remark : Remarks) remark.clear();
    Failed = true;
    Samples.SetPosition(0);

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

    long double factor = 4096;
    const long double absMinimum = std::fabs(static_cast<long double>(Header.Minimum));
    if (Header.Typ == 32) {
        const long double d =
            static_cast<long double>(Header.Maximum) - static_cast<long double>(Header.Minimum);
        if (std::isnan(d)) rtl::RaiseInvalidOp();
        if (!(std::fabs(d) <= 0.001L)) factor = static_cast<float>(4096.0L / d);
    }

    if (Rows > 0 && Columns > 0) {
        const auto rowSamples = static_cast<std::size_t>(Columns);
        const std::size_t rowBytes = rowSamples * static_cast<std::size_t>(bytesPerSample);
        // Room for the rows the file can hold, so a header that promises more than the file has
        // allocates nothing in proportion to the promise.
        const std::int64_t available = std::max<std::int64_t>(0, file.Size() - 512);
        const std::int64_t rowsInFile =
            std::min<std::int64_t>(Rows, available / static_cast<std::int64_t>(rowBytes));
        Samples.Reserve(rowsInFile * static_cast<std::int64_t>(rowSamples) * 2);

        auto rowBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes);
        std::int16_t smallest = SampleMax;
        std::int16_t largest = 0;
        for (std::int16_t row = 0; row < Rows; ++row) {
            file.ReadBlock(rowBuffer.get(), rowBytes);
            const std::int64_t rowStart = Samples.Position();
            auto* out = reinterpret_cast<std::int16_t*>(Samples.WriteSpan(rowSamples * 2));
            std::size_t converted = rowSamples;
            try {
                switch (bytesPerSample) {
                    case 1:
                        ConvertBytes(rowBuffer.get(), out, rowSamples);
                        break;
                    case 2:
                        ConvertWords(rowBuffer.get(), out, rowSamples);
                        break;
                    default:
                        ConvertFloats(rowBuffer.get(), out, rowSamples, absMinimum, factor,
                                      &converted);
                        break;
                }
            } catch (...) {
                // Keep the samples before the failing value and nothing after it.
                const std::int64_t end = rowStart + static_cast<std::int64_t>(converted) * 2;
                Samples.SetSize(end);
                Samples.SetPosition(end);
                const auto [lo, hi] = std::minmax_element(out, out + converted);
                if (converted > 0) {
                    MinSample = std::min(smallest, *lo);
                    MaxSample = std::max(largest, *hi);
                } else {
                    MinSample = smallest;
                    MaxSample = largest;
                }
                throw;
            }
            for (std::size_t i = 0; i < rowSamples; ++i) {
                smallest = std::min(smallest, out[i]);
                largest = std::max(largest, out[i]);
            }
            MinSample = smallest;
            MaxSample = largest;
        }
    }
    Failed = false;
}

}  // namespace korimo
