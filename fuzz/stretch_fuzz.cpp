// The cut rules, the curves and the histogram with any cuts (a user's typed or dragged ones:
// +-3.4e38, +-1e308, the largest doubles, not-a-number, infinities, subnormals, low above high,
// equal) on any image. Whatever the cuts:
// - the grey mapping is made without an error and gives GreyIndex's level for every value of the
//   image, every raw value of its integer type and values across all doubles; the levels follow
//   the values (rising for rising cuts, falling for falling ones, turned over when inverted); with
//   the linear curve the level is floor(255 t) of the exact position t (long double, which holds
//   the distance of any two doubles), but for t within rounding of a change of level; a value at
//   equal cuts is the middle grey;
// - the histogram's range is finite with a finite width, holds the cuts (within its limit) and,
//   where there are counted values, some of them; the histogram counts every counted value once,
//   each in its bin (but for values within rounding of a bin's edge), in bins of whole numbers
//   from a whole number on where all values are whole;
// - every cut rule gives NaN only without a counted value, else cuts within the values.
//
// Input: the low and the high cut (8 bytes each, DoubleOf), a byte of kind (bits 0-1 the curve,
// bit 2 inverted, bit 3 equal cuts, bit 4 reversed cuts, bits 5-7 whose cuts go through the
// mapping: 0..4 a rule's, 7 the given ones), the number of bins (16 bits, modulo 1000, at least 1),
// the preview's low and high sample (16 bits each); then the image (image_input.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz_image.h"
#include "inspect/cuts.h"
#include "inspect/histogram.h"
#include "inspect/order_statistics.h"
#include "inspect/stretch.h"
#include "rtl/errors.h"

namespace {

using namespace korimo::fuzz;
namespace inspect = korimo::inspect;

std::string Text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

void CheckMapping(const inspect::TStretch& stretch, const inspect::TRawImage& image,
                  const std::vector<double>& counted) {
    const std::string cuts = Text(stretch.cuts.low) + " " + Text(stretch.cuts.high);
    std::optional<inspect::TGreyMapping> mapping;
    try {
        mapping.emplace(stretch);
        mapping->BuildRawTable(image.Typ());
    } catch (const std::exception& e) {
        Fail("the mapping of the cuts " + cuts + ": " + e.what());
    }
    const inspect::TCuts usable = inspect::UsableCuts(stretch.cuts);
    Check(std::isfinite(usable.low) && std::isfinite(usable.high), "usable cuts not finite");

    std::vector<double> probes = counted;
    for (const double v :
         {usable.low, usable.high,
          std::nextafter(usable.low, std::numeric_limits<double>::lowest()),
          std::nextafter(usable.high, std::numeric_limits<double>::max()), 0.0, -1.0, 1e-300,
          std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
          (usable.low + usable.high) / 2, usable.low / 2 + usable.high / 2}) {
        if (std::isfinite(v)) probes.push_back(v);
    }
    std::sort(probes.begin(), probes.end());
    const bool falling = usable.low > usable.high;
    int previous = -1;
    for (const double v : probes) {
        const int level = mapping->Index(v);
        const std::string at = " at " + Text(v) + " for the cuts " + cuts;
        Check(level == inspect::GreyIndex(stretch, v), "mapping and GreyIndex differ" + at);
        Check(level <= 254, "a finite value with the non-finite index" + at);
        const int rising = stretch.invert != falling ? 254 - level : level;
        Check(rising >= previous, "the levels do not follow the values" + at);
        previous = rising;
        if (usable.low == usable.high && v == usable.low) {
            Check(level == inspect::kMiddleLevel, "not the middle grey at equal cuts" + at);
        }
        if (stretch.curve == inspect::TCurve::Linear && usable.low != usable.high) {
            const long double t = (static_cast<long double>(v) - usable.low) /
                                  (static_cast<long double>(usable.high) - usable.low);
            const long double y = std::clamp(t, 0.0L, 1.0L) * 255;
            const int want = std::min(254, static_cast<int>(std::floor(y)));
            const bool nearChange = std::fabs(y - std::round(y)) < 1e-9L * 255;
            const int plain = stretch.invert ? 254 - level : level;
            Check(plain == want || (nearChange && std::abs(plain - want) <= 1),
                  "level " + std::to_string(plain) + ", expected " + std::to_string(want) + at);
        }
    }
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), kInfinity, -kInfinity}) {
        Check(mapping->Index(v) == inspect::kNonFiniteIndex, "a non-finite value's index");
    }
    const auto& raw = mapping->RawTable();
    const int first = image.Typ() == 9 ? -32768 : 0;
    for (std::size_t i = 0; i < raw.size(); i += 1 + i % 7) {
        Check(raw[i] == inspect::GreyIndex(stretch, first + static_cast<int>(i)),
              "raw table entry " + std::to_string(i) + " for the cuts " + cuts);
    }
}

void CheckHistogram(const inspect::TOrderedValues& values, const std::vector<double>& counted,
                    const inspect::TCuts& cuts, int bins) {
    const std::string given = " for the cuts " + Text(cuts.low) + " " + Text(cuts.high);
    const inspect::TCuts range = inspect::HistogramRange(values, cuts);
    Check(std::isfinite(range.low) && std::isfinite(range.high) && range.low <= range.high &&
              std::isfinite(range.high - range.low),
          "histogram range " + Text(range.low) + " " + Text(range.high) + given);
    const inspect::TCuts usable = inspect::UsableCuts(cuts);
    for (const double c : {usable.low, usable.high}) {
        const double limited = std::clamp(c, -inspect::kHistogramLimit, inspect::kHistogramLimit);
        Check(limited >= range.low && limited <= range.high, "a cut outside the range" + given);
    }
    if (!counted.empty()) {
        Check(values.Max() >= range.low && values.Min() <= range.high,
              "no value in the histogram's range" + given);
    }

    const inspect::THistogram h = inspect::ComputeHistogram(values, range, bins);
    const auto n = static_cast<std::int64_t>(h.counts.size());
    Check(n >= 1 && n <= bins, "number of bins");
    Check(std::isfinite(h.low) && std::isfinite(h.high) && h.low < h.high &&
              std::isfinite(h.binWidth) && h.binWidth > 0,
          "histogram edges " + Text(h.low) + " " + Text(h.high) + given);
    std::int64_t total = h.below + h.above;
    for (const std::int64_t c : h.counts) total += c;
    Check(total == std::ssize(counted), "the histogram does not count every value once" + given);

    const bool whole = values.AllWhole() && std::fabs(std::floor(range.low)) < 0x1p52 &&
                       std::fabs(std::floor(range.high)) < 0x1p52;
    if (whole) {
        Check(h.low == std::floor(range.low) && h.binWidth == std::floor(h.binWidth),
              "bins of whole numbers not from a whole number" + given);
    }
    // Each value in its bin: those within rounding of an edge may lie in either neighbour. Whole
    // bins reach to the last whole number of the range, the others to its end.
    const double top = whole ? std::floor(range.high) : h.high;
    std::vector<std::int64_t> sure(h.counts.size(), 0), either(h.counts.size(), 0);
    std::int64_t below = 0, above = 0;
    for (const double v : counted) {
        if (v < h.low) {
            ++below;
            continue;
        }
        if (v > top) {
            ++above;
            continue;
        }
        const long double at =
            (static_cast<long double>(v) - h.low) / (static_cast<long double>(h.high) - h.low) * n;
        const long double edge = std::round(at);
        if (std::fabs(at - edge) < 1e-9L * n && edge >= 1 && edge <= n - 1) {
            ++either[static_cast<std::size_t>(edge) - 1];
            ++either[static_cast<std::size_t>(edge)];
        } else {
            ++sure[static_cast<std::size_t>(std::min<long double>(std::floor(at), n - 1))];
        }
    }
    Check(below == h.below && above == h.above, "values below or above the bins" + given);
    for (std::size_t b = 0; b < h.counts.size(); ++b) {
        Check(h.counts[b] >= sure[b] && h.counts[b] <= sure[b] + either[b],
              "bin " + std::to_string(b) + " holds " + std::to_string(h.counts[b]) + given);
    }
}

// A rule's cuts: NaN without a counted value, else within the values.
void CheckRule(const char* rule, const inspect::TCuts& cuts, const std::vector<double>& counted) {
    if (counted.empty()) {
        Check(std::isnan(cuts.low) && std::isnan(cuts.high), std::string(rule) + ": not NaN");
        return;
    }
    const auto [smallest, largest] = std::minmax_element(counted.begin(), counted.end());
    Check(cuts.low >= *smallest && cuts.high <= *largest && cuts.low <= cuts.high,
          std::string(rule) + ": cuts outside the values");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TStretchParameters p = ParametersOf<TStretchParameters>(data, size);
    const inspect::TRawImage image = ImageOf(data, size);
    const inspect::TOrderedValues values(image, image.Whole());
    const std::vector<double> counted = CountedValues(image, image.Clip(image.Whole()));

    inspect::TCuts cuts{DoubleOf(p.low), DoubleOf(p.high)};
    if ((p.kind & 8) != 0) cuts.high = cuts.low;
    if ((p.kind & 16) != 0) std::swap(cuts.low, cuts.high);
    const auto curve = static_cast<inspect::TCurve>(p.kind & 3);
    const bool invert = (p.kind & 4) != 0;
    const int bins = std::max(1, p.bins % 1000);

    if ((p.kind >> 5) == 7) CheckMapping({cuts, curve, invert}, image, counted);
    CheckHistogram(values, counted, cuts, bins);

    // Every rule, and its cuts through the mapping and the histogram as the window takes them.
    const inspect::TCuts minMax = inspect::MinMaxCuts(values);
    CheckRule("Min/Max", minMax, counted);
    const inspect::TCuts zscale = inspect::ZScaleCuts(image, image.Whole());
    CheckRule("ZScale", zscale, counted);
    const inspect::TCuts p995 = inspect::PercentileCuts(values, 99.5);
    CheckRule("99.5 %", p995, counted);
    const inspect::TCuts p999 = inspect::PercentileCuts(values, 99.9);
    CheckRule("99.9 %", p999, counted);
    std::vector<inspect::TCuts> ruleCuts = {minMax, zscale, p995, p999};
    try {
        ruleCuts.push_back(inspect::PreviewCuts(image.Header(), {p.previewLow, p.previewHigh}));
    } catch (const korimo::rtl::ERtlError&) {
        // The reader's floating-point errors for a value range it cannot convert: a message.
    }
    // The histogram for each, the mapping (which takes longer) for one of them.
    for (const inspect::TCuts& c : ruleCuts) CheckHistogram(values, counted, c, bins);
    const auto chosen = static_cast<std::size_t>(p.kind >> 5);
    if (chosen < ruleCuts.size()) CheckMapping({ruleCuts[chosen], curve, invert}, image, counted);
    return 0;
}
