// The cut rules of the image window: which raw values become black and white. Every rule works
// on the raw values of the image (float images in their own units); non-finite values are left
// out. A rule that finds no value returns NaN for both cuts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inspect/order_statistics.h"
#include "inspect/raw_image.h"

namespace korimo::inspect {

struct TCuts {
    double low = 0;
    double high = 0;
};

// The cuts as the stretch and the histogram take them, whatever they are: a cut that is not a
// number counts as 0, an infinite one as the largest finite number of its sign. Any finite cuts
// work as they are, however large, small, equal or reversed. (The rules give NaN only where there
// is no counted value, and a cut that a user types must be a finite number.)
TCuts UsableCuts(TCuts cuts);

// The position of a value between two finite cuts: t = (v - low) / (high - low), 0 at the low cut
// and 1 at the high one, for cuts of any size and distance. Cuts whose distance overflows (-1e308
// and 1e308) are halved first, and cuts so close that the distance has no reciprocal (subnormal
// ones) are scaled up by 2^100: a power of two changes no digit, so t is the plain quotient's
// wherever that has one. Equal cuts: -infinity below the cut, +infinity above it and NaN at it.
// Non-finite cuts: std::logic_error (UsableCuts makes any cuts finite).
class TCutPosition {
public:
    explicit TCutPosition(const TCuts& cuts);
    double operator()(double v) const { return (v * factor_ - low_) * scale_; }

private:
    double factor_ = 1;  // the power of two
    double low_ = 0;     // the low cut times factor_
    double scale_ = 1;   // 1 / ((high - low) times factor_)
};

enum class TCutRule {
    Preview,     // "Vorschau": the main window's display range, in raw values
    MinMax,      // "Min/Max"
    ZScale,      // "ZScale": IRAF's z-scale as astropy's ZScaleInterval with its defaults
    Percent995,  // "99,5 %": astropy's PercentileInterval(99.5)
    Percent999,  // "99,9 %": astropy's PercentileInterval(99.9)
    Manual,      // "Manuell": the user's own cuts
};

// The parameters of astropy's ZScaleInterval, with its defaults.
struct TZScaleParameters {
    int nSamples = 1000;
    double contrast = 0.25;
    double maxReject = 0.5;
    int minPixels = 5;
    double kRej = 2.5;
    int maxIterations = 5;
};

// The z-scale of the counted values of rect (x0 <= x1, y0 <= y1; clipped to the image), sampled
// as astropy does: the counted values in the
// order of the pixels (row after row in the file's order, each row from its first pixel), every
// stride-th of them from the first, stride = max(1, count / nSamples) cut to a whole number, at
// most nSamples of them; then the iteratively clipped line fit of the sorted sample.
TCuts ZScaleCuts(const TRawImage& image, TPixelRect rect, const TZScaleParameters& p = {});

// The same when the number of counted values of rect is known.
TCuts ZScaleCuts(const TRawImage& image, TPixelRect rect, std::int64_t count,
                 const TZScaleParameters& p = {});

// The z-scale of a sample of values (any order); the sample is sorted here.
TCuts ZScaleOfSample(std::vector<double> sample, const TZScaleParameters& p = {});

// astropy's PercentileInterval(percent): the numpy percentiles (100 - percent) / 2 and
// 100 - (100 - percent) / 2 of the counted values.
TCuts PercentileCuts(const TOrderedValues& values, double percent);

// The smallest and the largest counted value.
TCuts MinMaxCuts(const TOrderedValues& values);

// The display range of the main window's preview as its reader and FindDisplayRange make it:
// the low and the high cut in the 16-bit sample space.
struct TPreviewRange {
    std::int16_t low = 0;
    std::int16_t high = 0;
};

// Reads the file at Path with the reader and finds its display range as the main window does.
// Failed is true when the reader fails quietly; its errors (end of file, floating-point) pass.
TPreviewRange ReadPreviewRange(const std::string& Path, bool& Failed);

// The preview's range as raw cuts: the reader's RawValueOfSample (korimolib/oes_reader.h) of its
// low and its high cut. With the linear curve the window's first picture then looks as the main
// window's preview.
TCuts PreviewCuts(const TOESHeader& header, const TPreviewRange& range);

// The same for the image itself, but where the range is one sample and the image's counted values
// are all one value, that value for both cuts: the raw value of a sample is where its values
// start, which need not be the image's value (a float, a Typ 9 value below 0 or of 32767), and a
// value at equal cuts is shown mid-grey. Looks at the values only in that case, and stops at the
// first that differs.
TCuts PreviewCuts(const TRawImage& image, const TPreviewRange& range);

}  // namespace korimo::inspect
