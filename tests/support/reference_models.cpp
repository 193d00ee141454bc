/*
 * Computes expected values for comparison: ReferenceCell gives a pixel's cell, and
 * TReferenceFloatRule fixes its factor once in the constructor and applies it to each value in
 * Sample. Both check through TruncFits that a value fits 32 bits before cutting it. ReferenceCell
 * raises an exception where it does not, Sample returns nothing.
 */
#include "reference_models.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rtl/errors.h"

namespace korimo::testing {

namespace {

// Whether cutting x toward zero gives a 32-bit signed integer (false for a not-a-number).
bool TruncFits(long double x) {
    // Both bounds are exclusive because the fraction is dropped: -2147483648.9 still cuts to the
    // smallest 32-bit value.
    return x > -2147483649.0L && x < 2147483648.0L;
}

// trunc of an extended value, held as 16 bits.
std::int16_t Cut16(long double v) {
    if (!TruncFits(v)) throw rtl::EInvalidOp(rtl::kMsgInvalidOp);
    // The second cast keeps the low 16 bits: 40000.7 is cut to 40000 and held as -25536.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(v));
}

}  // namespace

TReferenceCell ReferenceCell(std::int16_t column, std::int16_t row, std::int16_t columns,
                             std::int16_t rows, float zoom) {
    float fx = 1;
    float fy = 1;
    // An image of 200 x 100 gets fy = 2 * 0.75 = 1.5, one of 100 x 200 gets fx = 2. Equal sides
    // keep both factors at 1 and divide nothing, even at 0 x 0.
    if (rows < columns) {
        if (rows == 0) throw rtl::EZeroDivide(rtl::kMsgZeroDivide);
        fy = static_cast<float>(static_cast<long double>(columns) / static_cast<long double>(rows) *
                                0.75L);
    }
    if (rows > columns) {
        if (columns == 0) throw rtl::EZeroDivide(rtl::kMsgZeroDivide);
        fx = static_cast<float>(static_cast<long double>(rows) / static_cast<long double>(columns));
    }
    TReferenceCell cell;
    cell.x0 = Cut16(static_cast<long double>(column) * zoom * fx);
    // The width is cut on its own: column 3 at zoom 1.5 gives x0 = 4 and x1 = 4 + 1 = 5, not the 6
    // where column 4 starts.
    cell.x1 = static_cast<std::int16_t>(Cut16(static_cast<long double>(zoom) * fx) + cell.x0);
    cell.y0 = Cut16(static_cast<long double>(row) * zoom * fy);
    cell.y1 = static_cast<std::int16_t>(Cut16(static_cast<long double>(zoom) * fy) + cell.y0);
    // Comes last, so lifting a near bound does not move the far one.
    for (std::int16_t* bound : {&cell.x0, &cell.x1, &cell.y0, &cell.y1}) {
        if (*bound < 1) *bound = 1;
    }
    return cell;
}

TReferenceFloatRule::TReferenceFloatRule(std::int32_t typ, float maximum, float minimum)
    : absMinimum_(std::fabs(static_cast<long double>(minimum))) {
    if (typ != 32) return;
    const long double d = static_cast<long double>(maximum) - static_cast<long double>(minimum);
    if (std::isnan(d)) {
        rangeFails_ = true;
        factor_ = std::numeric_limits<long double>::quiet_NaN();
    } else if (!(std::fabs(d) <= 0.001L)) {
        factor_ = static_cast<float>(4096.0L / d);
    }
}

std::optional<std::int16_t> TReferenceFloatRule::Sample(float v) const {
    const long double x = (absMinimum_ + static_cast<long double>(v)) * factor_;
    if (!TruncFits(x)) return std::nullopt;
    const auto t = static_cast<std::int64_t>(static_cast<std::int32_t>(x));
    // Computed in 64 bits, since three times a 32-bit value can overflow. The limit first bites at
    // t = 10923, where 32769 becomes 32766.
    return static_cast<std::int16_t>(
        std::min<std::int64_t>(3 * std::max<std::int64_t>(t, 0), 32766));
}

}  // namespace korimo::testing
