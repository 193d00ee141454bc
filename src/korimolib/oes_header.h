// The 512-byte OES header, the recognition test and the decoding rules for packed dates and
// sexagesimal values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace korimo {

static_assert(std::endian::native == std::endian::little, "OES files are little-endian");

inline constexpr std::int32_t kOESMagic1 = 0x012AEE94;  // 19590804
inline constexpr std::int32_t kOESMagic2 = 0x012F3462;  // 19870818
inline constexpr std::size_t kOESHeaderSize = 512;
inline constexpr std::size_t kRemarkLength = 64;

// Mirrors the header byte for byte; the pixel area follows at offset 512.
struct TOESHeader {
    std::int32_t dx;  // samples per image row
    std::int32_t dy;  // number of image rows
    std::int32_t PxLen;
    std::int32_t Sign;
    std::int32_t Typ;  // pixel type: 4, 9, 32 or 34
    std::int32_t Status;
    float YeMoDa;    // date packed as year * 512 + month * 32 + day
    float HoMiSe;    // time of day in seconds
    float StarTime;  // sidereal time in seconds
    float JulDat;
    std::int32_t SeqNum;
    std::int32_t FrameNum;
    std::int32_t ImagStat;
    float ImagRot;
    float PxWidth;
    std::int32_t PxRtDiv;
    std::int32_t PxRtDis;
    float Rektas;     // right ascension in seconds of time
    float Deklin;     // declination in arc-seconds, signed
    float Longitude;  // arc-seconds, signed
    float Latitude;   // arc-seconds, signed
    std::int32_t DispStat;
    float Maximum;  // top of the value range of a float image
    float Minimum;  // bottom of the value range of a float image
    std::int32_t XMax;
    std::int32_t YMax;
    std::int32_t XMin;
    std::int32_t YMin;
    std::int32_t CamStat;
    std::int32_t Camera;
    float Integration;  // exposure time in seconds
    float Transfer;     // transfer time in seconds
    float Temperature;  // degrees Celsius
    std::uint8_t Reserved[108];
    float FixOffset;
    float FixDynamic;
    std::int32_t Magic1;
    std::int32_t Magic2;
    std::uint8_t Bem[4][kRemarkLength];  // four remark lines, Windows-1252, zero bytes included
};

static_assert(std::is_standard_layout_v<TOESHeader> && std::is_trivially_copyable_v<TOESHeader>);
static_assert(sizeof(TOESHeader) == kOESHeaderSize);
static_assert(offsetof(TOESHeader, dx) == 0 && offsetof(TOESHeader, dy) == 4);
static_assert(offsetof(TOESHeader, PxLen) == 8 && offsetof(TOESHeader, Sign) == 12);
static_assert(offsetof(TOESHeader, Typ) == 16 && offsetof(TOESHeader, Status) == 20);
static_assert(offsetof(TOESHeader, YeMoDa) == 24 && offsetof(TOESHeader, HoMiSe) == 28);
static_assert(offsetof(TOESHeader, StarTime) == 32 && offsetof(TOESHeader, JulDat) == 36);
static_assert(offsetof(TOESHeader, SeqNum) == 40 && offsetof(TOESHeader, FrameNum) == 44);
static_assert(offsetof(TOESHeader, ImagStat) == 48 && offsetof(TOESHeader, ImagRot) == 52);
static_assert(offsetof(TOESHeader, PxWidth) == 56 && offsetof(TOESHeader, PxRtDiv) == 60);
static_assert(offsetof(TOESHeader, PxRtDis) == 64 && offsetof(TOESHeader, Rektas) == 68);
static_assert(offsetof(TOESHeader, Deklin) == 72 && offsetof(TOESHeader, Longitude) == 76);
static_assert(offsetof(TOESHeader, Latitude) == 80 && offsetof(TOESHeader, DispStat) == 84);
static_assert(offsetof(TOESHeader, Maximum) == 88 && offsetof(TOESHeader, Minimum) == 92);
static_assert(offsetof(TOESHeader, XMax) == 96 && offsetof(TOESHeader, YMax) == 100);
static_assert(offsetof(TOESHeader, XMin) == 104 && offsetof(TOESHeader, YMin) == 108);
static_assert(offsetof(TOESHeader, CamStat) == 112 && offsetof(TOESHeader, Camera) == 116);
static_assert(offsetof(TOESHeader, Integration) == 120 && offsetof(TOESHeader, Transfer) == 124);
static_assert(offsetof(TOESHeader, Temperature) == 128 && offsetof(TOESHeader, Reserved) == 132);
static_assert(offsetof(TOESHeader, FixOffset) == 240 && offsetof(TOESHeader, FixDynamic) == 244);
static_assert(offsetof(TOESHeader, Magic1) == 248 && offsetof(TOESHeader, Magic2) == 252);
static_assert(offsetof(TOESHeader, Bem) == 256);

// The recognition test: bytes 248..255 hold the two magic numbers.
bool IsOESHeader(const TOESHeader& Header);
bool IsOESHeader(const std::uint8_t* First512Bytes);

// Remark line Line (0..3): its bytes up to the first zero byte, all 64 without one
// (Windows-1252).
std::string RemarkText(const TOESHeader& Header, int Line);

// A whole part held as 16 bits: the low 16 bits of the truncated value. The user decides
// whether it reads the bits as a signed or an unsigned number.
struct THeld16 {
    std::uint16_t bits = 0;
    std::int16_t Signed() const { return static_cast<std::int16_t>(bits); }
    std::uint16_t Unsigned() const { return bits; }
    std::int32_t As(bool AsSigned) const { return AsSigned ? Signed() : Unsigned(); }
};

enum class THeldAs { Signed, Unsigned };

struct TDateParts {
    THeld16 Year, Month, Day;
};

struct THMSParts {
    THeld16 First, Second;  // hours (or degrees) and minutes
    long double Third;      // seconds, a real number
};

// Packed date to year, month and day. Raises EInvalidOp when a part does not fit 32 bits
// (infinities and not-a-numbers included). heldAs tells how later steps read the held parts.
TDateParts SplitDate(float Value, THeldAs HeldAs);

// Seconds (or arc-seconds) to three sexagesimal parts; like SplitDate for its errors.
THMSParts SplitHMS(float Value, THeldAs HeldAs);

}  // namespace korimo
