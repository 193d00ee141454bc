/*
 * Recognises the header by its magic numbers and splits packed dates and sexagesimal values. Both
 * splits peel off the largest part first and subtract it, as read back from its 16 bits, before
 * taking the next; HeldAs therefore affects the later parts too.
 */
#include "korimolib/oes_header.h"

#include <cstring>

#include "rtl/extended.h"

namespace korimo {

bool IsOESHeader(const TOESHeader& Header) {
    return Header.Magic1 == kOESMagic1 && Header.Magic2 == kOESMagic2;
}

bool IsOESHeader(const std::uint8_t* First512Bytes) {
    std::int32_t magic1 = 0;
    std::int32_t magic2 = 0;
    // Copying the bytes puts no alignment demand on the caller's buffer.
    std::memcpy(&magic1, First512Bytes + offsetof(TOESHeader, Magic1), sizeof magic1);
    std::memcpy(&magic2, First512Bytes + offsetof(TOESHeader, Magic2), sizeof magic2);
    return magic1 == kOESMagic1 && magic2 == kOESMagic2;
}

std::string RemarkText(const TOESHeader& Header, int Line) {
    const auto* bytes = reinterpret_cast<const char*>(Header.Bem[Line]);
    return std::string(bytes, strnlen(bytes, kRemarkLength));
}

namespace {
THeld16 Hold(long double Value) {
    return THeld16{rtl::Low16(rtl::Trunc(Value))};
}

// 1/3600 and 1/60 as the nearest values of the extended format.
constexpr long double kOneHour = 1.0L / 3600.0L;
constexpr long double kOneMinute = 1.0L / 60.0L;
}  // namespace

TDateParts SplitDate(float Value, THeldAs HeldAs) {
    const bool asSigned = HeldAs == THeldAs::Signed;
    const long double x = Value;
    TDateParts parts;
    parts.Year = Hold(x * (1.0L / 512.0L));
    const long double year = parts.Year.As(asSigned);
    // 1021553 gives year 1995, leaving 113; that gives month 3 and day 17.
    parts.Month = Hold((x - year * 16 * 32) * (1.0L / 32.0L));
    const long double month = parts.Month.As(asSigned);
    parts.Day = Hold(x - (year * 16 + month) * 32);
    return parts;
}

THMSParts SplitHMS(float Value, THeldAs HeldAs) {
    const bool asSigned = HeldAs == THeldAs::Signed;
    const long double x = Value;
    THMSParts parts;
    parts.First = Hold(x * kOneHour);
    const long double first = parts.First.As(asSigned);
    parts.Second = Hold((x - first * 60 * 60) * kOneMinute);
    const long double second = parts.Second.As(asSigned);
    // The seconds are not truncated: 45296.5 splits into 12, 34 and 56.5. Read as signed, -5400
    // gives -1, -30 and 0.
    parts.Third = x - (first * 60 + second) * 60;
    return parts;
}

}  // namespace korimo
