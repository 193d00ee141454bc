// The statistics over any region of any image (every type, no pixels, values of any kind and
// repeats), compared with a plain model that sorts the counted values: the counts, the extremes,
// the exact median and median absolute deviation (also with the deviations narrowed by passes
// of counting, for a list limit from the input), every rank, numpy's percentiles, the mean and the
// standard deviation to rounding; and the errors: an image without pixels and a region outside the
// image each with their own.
//
// Input: x0, y0, x1, y1 (16 bits each), the list limit of the deviations (a byte: 0..7, or the
// default from 8 on), a rank and a percentile (16 bits each, taken modulo the count and as
// hundredths); then the image (image_input.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_image.h"
#include "inspect/cuts.h"
#include "inspect/inspect_texts.h"
#include "inspect/order_statistics.h"
#include "inspect/statistics.h"
#include "rtl/messages.h"

namespace {

using namespace korimo::fuzz;
namespace inspect = korimo::inspect;

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

std::string Text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

double MedianOfSorted(const std::vector<double>& s) {
    const std::size_t n = s.size();
    return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
}

// numpy's percentile of sorted values, with its default (linear) method.
double ModelPercentile(const std::vector<double>& s, double q) {
    const double quantile = q / 100;
    const auto n = static_cast<double>(s.size());
    const double index = n * quantile + (1 + quantile * -1) - 1;
    const double below = std::floor(index);
    const auto k =
        static_cast<std::size_t>(std::clamp(below, 0.0, static_cast<double>(s.size() - 1)));
    const double a = s[k];
    const double b = s[std::min(k + 1, s.size() - 1)];
    const double t = index >= n - 1 ? 0 : index - below;
    return inspect::NumpyLerp(a, b, t);
}

void CheckStatistics(const inspect::TRawImage& image, const inspect::TPixelRect& rect,
                     const TStatisticsParameters& p) {
    const inspect::TPixelRect clipped = image.Clip(rect.Ordered());
    std::string error;
    inspect::TStatistics got;
    try {
        got = inspect::ComputeRegionStatistics(image, rect);
    } catch (const inspect::EOutsideImage&) {
        error = "outside";
    } catch (const inspect::EMeasurement& e) {
        error = e.Message();
    }
    if (image.Pixels() == 0) {
        Check(error == korimo::rtl::NoPixelsText(image.Header().dx, image.Header().dy),
              "no pixels: " + error);
        return;
    }
    if (clipped.Empty()) {
        Check(error == "outside", "a region outside the image: " + error);
        return;
    }
    Check(error.empty(), "statistics: " + error);

    std::vector<double> v = CountedValues(image, clipped);
    Check(got.count == std::ssize(v), "count");
    Check(got.nonfinite == clipped.Pixels() - got.count, "nonfinite");
    if (v.empty()) {
        Check(std::isnan(got.min) && std::isnan(got.max) && std::isnan(got.mean) &&
                  std::isnan(got.median) && std::isnan(got.stddev) && std::isnan(got.mad_std) &&
                  std::isnan(got.zscale[0]) && std::isnan(got.zscale[1]),
              "nothing counted: not all NaN");
        return;
    }
    std::sort(v.begin(), v.end());
    const double median = MedianOfSorted(v);
    Check(Same(got.min, v.front()) && Same(got.max, v.back()), "extremes");
    Check(Same(got.median, median), "median " + Text(got.median) + ", expected " + Text(median));
    std::vector<double> d;
    for (const double x : v) d.push_back(std::fabs(x - median));
    std::sort(d.begin(), d.end());
    const double mad = MedianOfSorted(d);
    Check(Same(got.mad_std, inspect::kMadToSigma * mad), "mad_std");

    long double sum = 0;
    double magnitude = 0;
    for (const double x : v) {
        sum += x;
        magnitude = std::max(magnitude, std::fabs(x));
    }
    const long double mean = sum / static_cast<long double>(v.size());
    long double squares = 0;
    for (const double x : v) squares += (x - mean) * (x - mean);
    const double stddev =
        static_cast<double>(std::sqrt(squares / static_cast<long double>(v.size())));
    Check(std::fabs(got.mean - static_cast<double>(mean)) <= 1e-12 * magnitude,
          "mean " + Text(got.mean) + ", expected " + Text(static_cast<double>(mean)));
    Check(std::fabs(got.stddev - stddev) <= 1e-6 * magnitude,
          "stddev " + Text(got.stddev) + ", expected " + Text(stddev));
    Check(got.zscale[0] >= v.front() && got.zscale[1] <= v.back() && got.zscale[0] <= got.zscale[1],
          "zscale outside the values");

    // The counted values themselves: ranks, percentiles, the deviation narrowed or listed.
    const inspect::TOrderedValues values(image, clipped);
    Check(values.Count() == std::ssize(v), "ordered values: count");
    const bool whole = std::all_of(v.begin(), v.end(), [](double x) { return std::trunc(x) == x; });
    Check(values.AllWhole() == whole, "whole numbers");
    const auto k = static_cast<std::size_t>(p.rank % v.size());
    const auto pair = values.PairAt(static_cast<std::int64_t>(k));
    Check(Same(pair.first, v[k]) && Same(pair.second, v[std::min(k + 1, v.size() - 1)]),
          "rank " + std::to_string(k));
    const double q = p.percentile % 10001 / 100.0;
    Check(Same(values.Percentile(q), ModelPercentile(v, q)), "percentile " + Text(q));
    const auto cuts = inspect::PercentileCuts(values, 99.5);
    Check(Same(cuts.low, ModelPercentile(v, 0.25)) && Same(cuts.high, ModelPercentile(v, 99.75)),
          "99.5 % cuts");
    const std::int64_t limit = p.listLimit < 8 ? p.listLimit : inspect::TOrderedValues::kListLimit;
    // About the median, the smallest value, the middle of the extremes or, for the floats, a
    // double beside the median (between two floats), as the input's rank chooses; the integer
    // types take whole and half-whole centres.
    const double beside =
        image.IsFloat() ? std::nextafter(median, v.back() > median ? 1e300 : -1e300) : median + 0.5;
    const double centres[] = {median, v.front(), (v.front() + v.back()) / 2, beside};
    const double centre = centres[p.rank % 4];
    std::vector<double> dc;
    for (const double x : v) dc.push_back(std::fabs(x - centre));
    std::sort(dc.begin(), dc.end());
    Check(Same(values.Spread(centre, limit).medianAbsoluteDeviation, MedianOfSorted(dc)),
          "median deviation about " + Text(centre) + " with list limit " + std::to_string(limit));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TStatisticsParameters p = ParametersOf<TStatisticsParameters>(data, size);
    const inspect::TRawImage image = ImageOf(data, size);
    CheckStatistics(image, {p.x0, p.y0, p.x1, p.y1}, p);
    return 0;
}
