/*
 * Holds the table that ties keys and mouse gestures to the image window's commands and their help
 * words, and turns the window's figures into lines of text. ImageKeys hands out a view of the
 * table and ImageHelpText walks the same array, so a new row reaches both. The number functions
 * build on each other: RawValueText passes values that are not finite to NumberText, and
 * StatisticsLines and StarLines format through these and align the result with Padded. No state is
 * kept between calls; the decimal separator comes in as an argument.
 */
#include "ImageTexts.h"

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>
#include <cmath>

#include "rtl/messages.h"
#include "rtl/number_text.h"
#include "vcl/text.h"

namespace korimo {

namespace {

using C = TImageCommand;

// A row holds either key sequences with null gesture names, or an empty Keys with both gesture
// names set. ImageHelpText tells the two apart by GestureGerman, ConnectKeys by the empty Keys, so
// a row must not mix them. "+; =; Num++" stands for three sequences: plus, equals and the plus of
// the number pad.
const TImageKey kImageKeys[] = {
    {C::ZoomIn, "+; =; Num++", nullptr, nullptr, rtl::kKeyZoomIn,
     "zoom in to the next power of two"},
    {C::ZoomOut, "-; Num+-", nullptr, nullptr, rtl::kKeyZoomOut,
     "zoom out to the next power of two"},
    {C::Fit, "0; Num+0", nullptr, nullptr, rtl::kKeyFit, "fit the whole image into the window"},
    {C::OneToOne, "1; Num+1", nullptr, nullptr, rtl::kKeyOneToOne,
     "one image pixel per device pixel"},
    {C::PanLeft, "Left", nullptr, nullptr, rtl::kKeyPanLeft, "pan left"},
    {C::PanRight, "Right", nullptr, nullptr, rtl::kKeyPanRight, "pan right"},
    {C::PanUp, "Up", nullptr, nullptr, rtl::kKeyPanUp, "pan up"},
    {C::PanDown, "Down", nullptr, nullptr, rtl::kKeyPanDown, "pan down"},
    {C::FullScreen, "F11", nullptr, nullptr, rtl::kKeyFullScreen, "full screen on and off"},
    {C::ClearMarks, "Esc", nullptr, nullptr, rtl::kKeyClearMarks,
     "clear the star measurement and the rectangle"},
    {C::MarkFrame, "M", nullptr, nullptr, rtl::kKeyMarkFrame, "mark the frame shown, for blinking"},
    {C::Blink, "B", nullptr, nullptr, rtl::kKeyBlink,
     "toggle between the marked and the current frame at the same zoom, place and cuts"},
    {C::PreviousFile, "PgUp", nullptr, nullptr, rtl::kKeyPreviousFile,
     "previous OES file of the folder (the main window follows)"},
    {C::NextFile, "PgDown", nullptr, nullptr, rtl::kKeyNextFile,
     "next OES file of the folder (the main window follows)"},
    {C::CopyView, "Ctrl+C", nullptr, nullptr, rtl::kKeyCopyView, "copy the view as shown"},
    {C::SaveView, "Ctrl+S", nullptr, nullptr, rtl::kKeySaveView, "save the view as shown as PNG"},
    {C::SaveImage, "Ctrl+Shift+S", nullptr, nullptr, rtl::kKeySaveImage,
     "save the whole image at full resolution with the current stretch as 8-bit grey PNG"},
    {C::Help, "F1", nullptr, nullptr, rtl::kKeyHelp, "this list of keys"},
    {C::WheelZoom, "", rtl::kGestureWheel, "mouse wheel", rtl::kGestureWheelZoom,
     "zoom about the mouse pointer"},
    {C::DragPan, "", rtl::kGestureDrag, "drag", rtl::kGestureDragPan, "pan"},
    {C::DragRectangle, "", rtl::kGestureShiftDrag, "Shift+drag", rtl::kGestureRectangle,
     "statistics of the rectangle"},
    {C::MeasureStar, "", rtl::kGestureCtrlClick, "Ctrl+click", rtl::kGestureMeasureStar,
     "measure the brightest star nearby"},
};

// Replaces every point, so the text must hold none but the decimal one: "12.5" with ',' becomes
// "12,5".
std::string WithSeparator(std::string text, char decimalSeparator) {
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

// Fills the label with blanks up to 16 bytes so that the values start in one column of a
// fixed-width font. A label of 16 bytes or more is followed by its value without a blank.
std::string Padded(const char* label, const std::string& value) {
    std::string line = label;
    while (line.size() < 16) line += ' ';
    return line + value;
}

}  // namespace

// The span refers to the static array and so stays valid for the whole run.
std::span<const TImageKey> ImageKeys() {
    return kImageKeys;
}

// Each line is the keys, a tab, the description and a line feed. ShowHelp splits at these two
// characters, so neither may occur within a name or a description.
std::string ImageHelpText() {
    std::string text;
    for (const TImageKey& key : kImageKeys) {
        std::string keys;
        if (key.GestureGerman != nullptr) {
            keys = key.GestureGerman;
        } else {
            QStringList names;
            // The portable names are parsed and written out again because only a parsed sequence
            // can give its native text.
            for (const QKeySequence& sequence :
                 QKeySequence::listFromString(QString::fromLatin1(key.Keys))) {
                names.append(sequence.toString(QKeySequence::NativeText));
            }
            keys = vcl::FromQString(names.join(QStringLiteral(", ")));
        }
        text += keys + "\t" + key.German + "\n";
    }
    return text;
}

std::string NumberText(double value, int digits, char decimalSeparator) {
    if (std::isnan(value)) return rtl::kNoNumber;
    // The sign of an infinity picks its word; FormatSignificant is reached by finite numbers only.
    if (std::isinf(value)) return value > 0 ? rtl::kPlusInfinity : rtl::kMinusInfinity;
    return rtl::FormatSignificant(value, digits, decimalSeparator);
}

std::string RawValueText(double value, bool isFloat, char decimalSeparator) {
    // Must come before the cast below, which is undefined for NaN and infinity. The digit count is
    // a mere filler, as such a value returns before it is used.
    if (!std::isfinite(value)) return NumberText(value, 1, decimalSeparator);
    if (!isFloat) return rtl::FormatInt(static_cast<std::int64_t>(value));
    // Narrowed to float first, so that the shortest text is that of the float: 0.1f held in a
    // double is 0.10000000149011612, yet shows as 0.1.
    return WithSeparator(rtl::ShortestText(static_cast<float>(value)), decimalSeparator);
}

std::vector<std::string> StatisticsLines(const inspect::TStatistics& s, bool wholeImage,
                                         const inspect::TPixelRect& rect, bool isFloat,
                                         char decimalSeparator) {
    // Minimum and maximum are pixel values and print as such; computed figures get 8 significant
    // digits and the two z-scale cuts 6. The rectangle is read only when wholeImage is false.
    const auto number = [&](double v) { return NumberText(v, 8, decimalSeparator); };
    const auto raw = [&](double v) { return RawValueText(v, isFloat, decimalSeparator); };
    const auto cut = [&](double v) { return NumberText(v, 6, decimalSeparator); };
    return {
        wholeImage ? std::string(rtl::kStatWholeImage)
                   : rtl::RectangleText(rect.x0, rect.x1, rect.y0, rect.y1),
        Padded(rtl::kStatCount, rtl::FormatInt(s.count)),
        Padded(rtl::kStatMinimum, raw(s.min)),
        Padded(rtl::kStatMaximum, raw(s.max)),
        Padded(rtl::kStatMean, number(s.mean)),
        Padded(rtl::kStatMedian, number(s.median)),
        Padded(rtl::kStatStddev, number(s.stddev)),
        Padded(rtl::kStatRobustSigma, number(s.mad_std)),
        Padded(rtl::kStatNonFinite, rtl::FormatInt(s.nonfinite)),
        Padded(rtl::kStatZScale, cut(s.zscale[0]) + " .. " + cut(s.zscale[1])),
    };
}

std::vector<std::string> StarLines(const inspect::TStarResult& star, char decimalSeparator) {
    const auto fixed = [&](double v, int decimals) {
        // A figure that is not finite shows the catalogue's word in place of decimals, and a unit
        // is still appended to it.
        if (!std::isfinite(v)) return NumberText(v, 1, decimalSeparator);
        return WithSeparator(rtl::FormatFixed(v, 0, decimals), decimalSeparator);
    };
    return {
        Padded(rtl::kStarCentreX, fixed(star.x, 3)),
        Padded(rtl::kStarCentreY, fixed(star.y, 3)),
        Padded(rtl::kStarPeak, fixed(star.peak, 1) + rtl::kStarAboveBackground),
        Padded(rtl::kStarBackground, fixed(star.background, 1)),
        Padded(rtl::kStarFwhmX, fixed(star.fwhm_x, 2) + rtl::kUnitPixels),
        Padded(rtl::kStarFwhmY, fixed(star.fwhm_y, 2) + rtl::kUnitPixels),
        Padded(rtl::kStarFwhm, fixed(star.fwhm, 2) + rtl::kUnitPixels),
        Padded(rtl::kStarFlux, fixed(star.flux, 0)),
        Padded(rtl::kStarSnr, fixed(star.snr, 1)),
    };
}

}  // namespace korimo
