// Reference models of two rules, written out step by step from the rules themselves and sharing
// no code with the routines under test: the cell of an image pixel in the preview bitmap, and
// the sample of a float pixel. The tests, the fuzz targets and the float check compare the
// routines with them.
#pragma once

#include <cstdint>
#include <optional>

namespace korimo::testing {

struct TReferenceCell {
    std::int16_t x0, y0, x1, y1;
};

// The cell of pixel (column, row), both from 1, of an image of columns x rows at zoom: the
// aspect factors formed in extended precision and held as floats, each bound cut toward zero
// and held as 16 bits (the far bound from the held near one), then lifted to at least 1.
// Raises rtl::EZeroDivide where an aspect factor divides by zero and rtl::EInvalidOp where a
// bound does not fit 32 bits.
TReferenceCell ReferenceCell(std::int16_t column, std::int16_t row, std::int16_t columns,
                             std::int16_t rows, float zoom);

// The float pixel types, Typ 32 and 34: a value v becomes the sample 3 * trunc((|Minimum| + v)
// * factor), with a negative trunc taken as 0 and the sample limited to 32766. The factor is
// 4096, for Typ 32 4096 / (Maximum - Minimum) held as a float unless the difference is within
// 0.001 of zero.
class TReferenceFloatRule {
public:
    TReferenceFloatRule(std::int32_t typ, float maximum, float minimum);

    // Typ 32 with Maximum - Minimum not a number: the floating-point error before any value.
    bool RangeFails() const { return rangeFails_; }
    long double AbsMinimum() const { return absMinimum_; }
    long double Factor() const { return factor_; }

    // The sample of v; nothing where the rule raises the floating-point error.
    std::optional<std::int16_t> Sample(float v) const;

private:
    bool rangeFails_ = false;
    long double absMinimum_ = 0;
    long double factor_ = 4096;
};

}  // namespace korimo::testing
