/*
 * Two constant tables let a caller walk the results of the statistics and of a star measurement
 * without naming their members. Each row pairs a name and a label with a function that reads one
 * member from the result passed to it, so the tables hold no measured values themselves.
 */
#include "inspect/result_fields.h"

#include "rtl/messages.h"

namespace korimo::inspect {

namespace {

// A field of the member of result named name.
#define KORIMO_FIELD(TResult, name, label)                                 \
    TResultField<TResult> {                                                \
#name, label, [](const TResult& r) { return TFieldValue(r.name); } \
    }

// The macro takes the name and the read from the same token, so renaming a member also changes the
// key that users see.
const TResultField<TStatistics> kStatisticsFields[] = {
    KORIMO_FIELD(TStatistics, count, rtl::kLabelCount),
    KORIMO_FIELD(TStatistics, nonfinite, rtl::kLabelNonFinite),
    KORIMO_FIELD(TStatistics, min, rtl::kLabelMin),
    KORIMO_FIELD(TStatistics, max, rtl::kLabelMax),
    KORIMO_FIELD(TStatistics, mean, rtl::kLabelMean),
    KORIMO_FIELD(TStatistics, median, rtl::kLabelMedian),
    KORIMO_FIELD(TStatistics, stddev, rtl::kLabelStdDev),
    KORIMO_FIELD(TStatistics, mad_std, rtl::kLabelMadStd),
    KORIMO_FIELD(TStatistics, zscale, rtl::kLabelZScale),
};

const TResultField<TStarResult> kStarFields[] = {
    KORIMO_FIELD(TStarResult, x, rtl::kLabelStarX),
    KORIMO_FIELD(TStarResult, y, rtl::kLabelStarY),
    KORIMO_FIELD(TStarResult, peak, rtl::kLabelPeak),
    KORIMO_FIELD(TStarResult, background, rtl::kLabelBackground),
    KORIMO_FIELD(TStarResult, fwhm, rtl::kLabelFwhm),
    KORIMO_FIELD(TStarResult, fwhm_x, rtl::kLabelFwhmX),
    KORIMO_FIELD(TStarResult, fwhm_y, rtl::kLabelFwhmY),
    KORIMO_FIELD(TStarResult, flux, rtl::kLabelFlux),
    KORIMO_FIELD(TStarResult, snr, rtl::kLabelSnr),
};

#undef KORIMO_FIELD

}  // namespace

// The span refers to a static array, so it stays valid after the call.
std::span<const TResultField<TStatistics>> StatisticsFields() {
    return kStatisticsFields;
}

std::span<const TResultField<TStarResult>> StarFields() {
    return kStarFields;
}

}  // namespace korimo::inspect
