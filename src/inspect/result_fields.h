// The numbers of the statistics and of a star measurement, field by field, in one table each: the
// name (the member's name, the JSON key of korimo-cli stats and star and the attribute of the
// Python package's results), the German label of korimo-cli's plain form, and the value.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <variant>

#include "inspect/star.h"
#include "inspect/statistics.h"

namespace korimo::inspect {

// A field's value: a count, a real number, or a pair of real numbers (the z-scale's cuts).
using TFieldValue = std::variant<std::int64_t, double, std::array<double, 2>>;

template <class TResult>
struct TResultField {
    const char* Name;
    const char* Label;  // Windows-1252
    TFieldValue (*Value)(const TResult& result);
};

// The fields of TStatistics and of TStarResult, in the order of their members.
std::span<const TResultField<TStatistics>> StatisticsFields();
std::span<const TResultField<TStarResult>> StarFields();

}  // namespace korimo::inspect
