// The fields of the 512-byte OES header in header order, with their place, their type and the
// FITS keyword that keeps each one raw. The FITS writer and the catalogue both walk this table,
// so every field reaches both, in the same order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "korimolib/oes_header.h"

namespace korimo {

enum class TFieldKind { Int32, Float32, Bytes };

struct TRawField {
    const char* Name;     // the field's name: "dx", "YeMoDa", "Reserved", "Bem1", ...
    const char* Keyword;  // its FITS keyword, or the stem of its keywords for Reserved
    std::size_t Offset;   // bytes from the start of the header
    std::size_t Size;     // bytes
    TFieldKind Kind;
};

inline constexpr std::size_t kRawFieldCount = 42;
extern const std::array<TRawField, kRawFieldCount> kRawFields;

inline std::int32_t Int32Field(const TOESHeader& header, const TRawField& field) {
    std::int32_t v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&header) + field.Offset, sizeof v);
    return v;
}

inline float Float32Field(const TOESHeader& header, const TRawField& field) {
    float v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&header) + field.Offset, sizeof v);
    return v;
}

inline const std::uint8_t* FieldBytes(const TOESHeader& header, const TRawField& field) {
    return reinterpret_cast<const std::uint8_t*>(&header) + field.Offset;
}

}  // namespace korimo
