// The star measurement at any point and radius of any image: it measures a star, or says in its
// own error that there is none (EMeasurement) or that the point lies outside the image
// (EOutsideImage, exactly when PointInImage says so); a std::logic_error only for a radius that is
// not a number above 0 and at most kMaxStarRadius, as documented (or EOutsideImage for such a
// radius at a point off the image). A measured star's numbers are
// numbers (no NaN), its centre finite.
//
// Input: x, y and the radius (8 bytes each: a double, or a special value, DoubleOf), where a
// radius byte of kind says whether it is taken as it is or brought into 0..kMaxStarRadius; then
// the image (image_input.h), of at most 64 x 64 pixels: a fit over a larger square takes longer
// under the sanitizers than a run may.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz_image.h"
#include "inspect/inspect_texts.h"
#include "inspect/star.h"

namespace {

using namespace korimo::fuzz;
namespace inspect = korimo::inspect;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const TStarParameters p = ParametersOf<TStarParameters>(data, size);
    const inspect::TRawImage image = ImageOf(data, size, false);
    double x = DoubleOf(p.x);
    double y = DoubleOf(p.y);
    double radius = DoubleOf(p.radius);
    if ((p.kind & 2) != 0 && std::isfinite(x) && std::isfinite(y) && image.Pixels() > 0) {
        // A point on the image, so that the measurement itself is reached often.
        x = 0.5 + std::fmod(std::fabs(x), image.Width());
        y = 0.5 + std::fmod(std::fabs(y), image.Height());
    }
    if ((p.kind & 1) == 0 && std::isfinite(radius)) {
        radius = std::fmod(std::fabs(radius), inspect::kMaxStarRadius) + 0.01;
    }
    const bool radiusValid = radius > 0 && radius <= inspect::kMaxStarRadius;
    const bool inside = inspect::PointInImage(image, x, y);
    std::string outcome = "measured";
    inspect::TStarResult star;
    try {
        star = inspect::MeasureStar(image, x, y, radius);
    } catch (const inspect::EOutsideImage&) {
        outcome = "outside";
    } catch (const inspect::EMeasurement&) {
        outcome = "no star";
    } catch (const std::logic_error& e) {
        outcome = std::string("logic_error: ") + e.what();
    }
    if (!radiusValid) {
        // Which of a wrong radius and a point off the image is told first is not fixed.
        Check(outcome.starts_with("logic_error") || (!inside && outcome == "outside"),
              "a radius out of range: " + outcome);
        return 0;
    }
    Check(!outcome.starts_with("logic_error"), outcome);
    if (!inside) {
        Check(outcome == "outside", "a point off the image: " + outcome);
        return 0;
    }
    Check(outcome != "outside", "a point on the image taken as outside");
    if (outcome == "measured") {
        Check(std::isfinite(star.x) && std::isfinite(star.y), "the centre is not finite");
        for (const double v : {star.peak, star.background, star.fwhm, star.fwhm_x, star.fwhm_y,
                               star.flux, star.snr}) {
            Check(!std::isnan(v), "a star's number is not a number");
        }
    }
    return 0;
}
